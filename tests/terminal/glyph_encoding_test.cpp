// Characters in the user's locale: the locale's own where it has them (and they are no control
// byte of an 8-bit terminal), else the terminal's alternate set, else plain ASCII; and typed bytes
// read in the locale. The 8-bit locales are made for the test with localedef.
#include "console/terminal/glyph_encoding.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "charset/code_page.hpp"
#include "charset/cp437.hpp"
#include "console/terminal/capabilities.hpp"
#include "console/terminal/screen_writer.hpp"

namespace lexideck::console::terminal {
namespace {

namespace fs = std::filesystem;
using Kind = TerminalGlyph::Kind;

class LocaleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    locales_ = fs::temp_directory_path() / ("lexideck_locales_" + std::to_string(::getpid()));
    fs::create_directories(locales_);
    for (const auto& [name, source, charmap] :
         {std::tuple{"en_US.ISO-8859-1", "en_US", "ISO-8859-1"}, {"ru_RU.KOI8-R", "ru_RU", "KOI8-R"}}) {
      const std::string command = std::string("localedef -i ") + source + " -f " + charmap + " '" +
                                  (locales_ / name).string() + "' >/dev/null 2>&1";
      (void)!std::system(command.c_str());
    }
    ::setenv("LOCPATH", locales_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    ::unsetenv("LOCPATH");
    std::setlocale(LC_CTYPE, "C");
    fs::remove_all(locales_);
  }

  // Switches LC_CTYPE; false (and the test skipped by the caller) when the locale is missing.
  static bool use(const char* name) { return std::setlocale(LC_CTYPE, name) != nullptr; }

  static Capabilities xterm() {
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    auto caps = Capabilities::load("xterm", fd);
    ::close(fd);
    return *caps;
  }

  static fs::path locales_;
};

fs::path LocaleTest::locales_;

bool is_control_byte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
}

TEST_F(LocaleTest, EveryGlyphGoesOutWithoutAControlByteInEveryLocale) {
  const Capabilities caps = xterm();
  for (const char* name : {"C", "en_US.ISO-8859-1", "ru_RU.KOI8-R"}) {
    if (!use(name)) {
      ADD_FAILURE() << "cannot make the locale " << name << " with localedef";
      continue;
    }
    for (const Capabilities* terminal : {&caps, static_cast<const Capabilities*>(nullptr)}) {
      const GlyphEncoding glyphs = GlyphEncoding::for_current_locale(terminal);
      EXPECT_FALSE(glyphs.is_utf8()) << name;
      for (int code = 0; code < 256; ++code) {
        const TerminalGlyph glyph = glyphs.glyph(charset::cp437_to_unicode(std::uint8_t(code)));
        const std::string bytes = glyphs.bytes(glyph);
        ASSERT_FALSE(bytes.empty()) << name << " code " << code;
        for (const char byte : bytes) {
          EXPECT_FALSE(is_control_byte(static_cast<unsigned char>(byte)))
              << name << " code " << code << " writes byte " << int(static_cast<unsigned char>(byte));
        }
        if (terminal == nullptr) {
          EXPECT_NE(glyph.kind, Kind::alternate) << "no terminal, no acsc";
        }
      }
    }
  }
}

TEST_F(LocaleTest, EachGlyphTheNearestWayTheLocaleAndTerminalHave) {
  const Capabilities caps = xterm();
  struct Case {
    const char* locale;
    char32_t character;
    Kind kind;
    std::string bytes;
  };
  const Case cases[] = {
      {"C", U'A', Kind::locale, "A"},
      {"C", U'\u00e9', Kind::plain, "e"},             // a letter without its accent
      {"C", U'\u00c7', Kind::plain, "C"},
      {"C", U'\u2500', Kind::alternate, "q"},         // box lines from acsc
      {"C", U'\u2554', Kind::alternate, "l"},         // double lines as single ones
      {"C", U'\u2588', Kind::plain, "#"},             // xterm's acsc has no block
      {"C", U'\u2592', Kind::alternate, "a"},         // but the shades
      {"C", U'\u2593', Kind::alternate, "a"},
      {"C", U'\u2594', Kind::alternate, "o"},         // the band's thin lines as scan lines
      {"C", U'\u03b1', Kind::plain, "a"},
      {"en_US.ISO-8859-1", U'\u00e9', Kind::locale, "\xE9"},
      {"en_US.ISO-8859-1", U'\u00bd', Kind::locale, "\xBD"},
      {"en_US.ISO-8859-1", U'\u2500', Kind::alternate, "q"},
      {"en_US.ISO-8859-1", U'\u03a3', Kind::plain, "S"},
      // KOI8-R has the box lines, at bytes an 8-bit terminal takes as controls.
      {"ru_RU.KOI8-R", U'\u2500', Kind::alternate, "q"},
      {"ru_RU.KOI8-R", U'\u00b0', Kind::alternate, "f"},
      {"ru_RU.KOI8-R", U'\u2566', Kind::locale, "\xB8"},  // one it has above 0x9F
  };
  for (const Case& c : cases) {
    if (!use(c.locale)) continue;  // reported by the test above
    const GlyphEncoding glyphs = GlyphEncoding::for_current_locale(&caps);
    const TerminalGlyph glyph = glyphs.glyph(c.character);
    EXPECT_EQ(glyph.kind, c.kind) << c.locale << " U+" << std::hex << unsigned(c.character);
    if (glyph.kind == Kind::alternate) {
      EXPECT_EQ(std::string(1, char(glyph.character)), c.bytes) << c.locale;
    } else {
      EXPECT_EQ(glyphs.bytes(glyph), c.bytes) << c.locale << " U+" << std::hex << unsigned(c.character);
    }
  }
  // Without a terminal the plain characters: - | + #.
  use("C");
  const GlyphEncoding file = GlyphEncoding::for_current_locale(nullptr);
  EXPECT_EQ(file.bytes(file.glyph(U'\u2500')), "-");
  EXPECT_EQ(file.bytes(file.glyph(U'\u2502')), "|");
  EXPECT_EQ(file.bytes(file.glyph(U'\u253c')), "+");
  EXPECT_EQ(file.bytes(file.glyph(U'\u2593')), "#");
}

// A set's page other than 437: its characters are in the table too, the locale's own where it has
// them (Cyrillic in KOI8-R), else as page 437 writes them or as their plain letter, else '?'; and
// never a control byte.
TEST_F(LocaleTest, AnotherPagesCharactersGoOutTheNearestWayToo) {
  const Capabilities caps = xterm();
  struct Case {
    const char* locale;
    int page;
    char32_t character;
    std::string bytes;
  };
  const Case cases[] = {
      {"ru_RU.KOI8-R", 866, U'\u0434', "\xC4"},     // д in KOI8-R
      {"ru_RU.KOI8-R", 866, U'\u0401', "\xB3"},     // Ё
      {"C", 866, U'\u0434', "?"},                  // no plain spelling of its own
      {"C", 852, U'\u0142', "l"},                  // ł as its plain letter
      {"en_US.ISO-8859-1", 850, U'\u00ca', "\xCA"}, // Ê, which page 437 lacks
      {"en_US.ISO-8859-1", 737, U'\u03ac', "?"},     // ά: the plain letter α is no ASCII
  };
  for (const Case& c : cases) {
    if (!use(c.locale)) continue;
    const GlyphEncoding glyphs =
        GlyphEncoding::for_current_locale(&caps, *charset::find_code_page(c.page));
    EXPECT_EQ(glyphs.bytes(glyphs.glyph(c.character)), c.bytes)
        << c.locale << " page " << c.page << " U+" << std::hex << unsigned(c.character);
  }
  for (const char* name : {"C", "en_US.ISO-8859-1", "ru_RU.KOI8-R"}) {
    if (!use(name)) continue;
    for (const int number : charset::known_code_pages()) {
      const charset::CodePage& page = *charset::find_code_page(number);
      const GlyphEncoding glyphs = GlyphEncoding::for_current_locale(&caps, page);
      for (int code = 0; code < 256; ++code) {
        const std::string bytes = glyphs.bytes(glyphs.glyph(page.to_unicode(std::uint8_t(code))));
        ASSERT_FALSE(bytes.empty()) << name << " page " << number << " code " << code;
        for (const char byte : bytes) {
          EXPECT_FALSE(is_control_byte(static_cast<unsigned char>(byte)))
              << name << " page " << number << " code " << code;
        }
      }
    }
  }
}

TEST_F(LocaleTest, TypedBytesAreReadInTheLocale) {
  char32_t character = 0;
  ASSERT_TRUE(use("en_US.ISO-8859-1"));
  EXPECT_EQ(TypedCharacters().take("\xE8" "a", character), 1u);
  EXPECT_EQ(character, U'\u00e8') << "e grave, PC code 138";
  ASSERT_TRUE(use("ru_RU.KOI8-R"));
  EXPECT_EQ(TypedCharacters().take("\xC1", character), 1u);
  EXPECT_EQ(character, U'\u0430');
  // UTF-8 waits for the rest of a character, and takes a byte that begins none alone.
  const TypedCharacters utf8 = TypedCharacters::utf8_only();
  EXPECT_EQ(utf8.take("\xC3", character), 0u);
  EXPECT_EQ(utf8.take("\xC3\xA9", character), 2u);
  EXPECT_EQ(character, U'\u00e9');
  EXPECT_EQ(utf8.take("\xC3" "a", character), 1u);
  EXPECT_EQ(character, U'\uFFFD');
}

TEST_F(LocaleTest, TheTextScreenInAnEightBitLocale) {
  ASSERT_TRUE(use("en_US.ISO-8859-1"));
  Screen screen;
  screen.fill_cells(1, kTextRows, TextCell{32, 7, 0});
  const std::string row = "\x82\xC4\xDB" "A";  // e acute, box line, block, A
  for (std::size_t i = 0; i < row.size(); ++i) {
    screen.put_cell(1, int(i) + 1, TextCell{static_cast<std::uint8_t>(row[i]), 7, 0});
  }
  const GlyphEncoding file = GlyphEncoding::for_current_locale(nullptr);
  EXPECT_EQ(plain_text_screen(screen, TextCursor{2, 1}, file), "\xE9-#A\n");
  const Capabilities caps = xterm();
  const GlyphEncoding terminal = GlyphEncoding::for_current_locale(&caps);
  const std::string out = terminal_text_screen(screen, TextCursor{2, 1}, caps, 80, terminal);
  EXPECT_NE(out.find("\xE9" + caps.enter_alternate_charset + "q" + caps.exit_alternate_charset + "#A"),
            std::string::npos);
}

}  // namespace
}  // namespace lexideck::console::terminal
