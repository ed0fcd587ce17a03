// The set's code page: ldeck.dat's fifth field, read after the four fields, and a set in each of
// a Russian, a Greek, a Polish and a Turkish page shown, typed and looked up through its page
// and drawn in its page's font.
#include <regex>

#include "charset/code_page.hpp"
#include "console/font.hpp"
#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

std::string repeated_shade() {
  std::string out;
  for (int i = 0; i < 80; ++i) out += "\u2593";
  return out;
}

const std::string kFourFields = "English\r\nDutch\r\neng-nld.dic\r\nnld-eng.dic";

struct FifthFieldCase {
  const char* name;
  std::string configuration;
  int page;  // 0: the start-up report "Illegal function call"
  friend std::ostream& operator<<(std::ostream& out, const FifthFieldCase& c) { return out << c.name; }
};

class FifthField : public ProgramTest, public ::testing::WithParamInterface<FifthFieldCase> {};

TEST_P(FifthField, NamesThePageOrEndsWithTheReport) {
  write_standard_files();
  write_file("ldeck.dat", GetParam().configuration);
  const std::optional<int> status = run({key("x")});
  if (GetParam().page != 0) {
    EXPECT_EQ(status, std::nullopt) << "waits at the menu";
    EXPECT_EQ(console.code_page().number(), GetParam().page);
    EXPECT_EQ(console.screen().font().code_page(), GetParam().page);
    expect_menu();
    EXPECT_EQ(platform.standard_output, "");
  } else {
    EXPECT_EQ(status, 0);
    const std::regex report(
        "\r\nIllegal function call in line 0 of module LDECK1   at address "
        "[0-9A-F]{4}:[0-9A-F]{4}\r\n\r\nHit any key to return to system\r\n");
    EXPECT_TRUE(std::regex_match(platform.standard_output, report)) << platform.standard_output;
    EXPECT_TRUE(display.inner.mode_changes().empty()) << "the graphics screen was opened";
  }
  EXPECT_FALSE(channels.is_open(kConfigurationChannel));
}

INSTANTIATE_TEST_SUITE_P(
    Configuration, FifthField,
    ::testing::Values(
        // Where the file ends after the fourth field the set is page 437, as before pages.
        FifthFieldCase{"NoneAfterALineEnd", kFourFields + "\r\n", 437},
        FifthFieldCase{"NoneAtTheEndOfTheFile", kFourFields, 437},
        FifthFieldCase{"NoneBeforeCtrlZ", kFourFields + "\r\n\x1a" "866\r\n", 437},
        FifthFieldCase{"OnlyBlanks", kFourFields + "\r\n   ", 437},
        FifthFieldCase{"EmptyLine", kFourFields + "\r\n\r\n", 437},
        FifthFieldCase{"Named", kFourFields + "\r\n866\r\n", 866},
        FifthFieldCase{"NamedAtTheEndOfTheFile", kFourFields + "\r\n737", 737},
        FifthFieldCase{"OnTheFourthFieldsLine", kFourFields + ",852\r\n", 852},
        FifthFieldCase{"WithBlanksAround", kFourFields + "\r\n  857  \r\n", 857},
        FifthFieldCase{"Quoted", kFourFields + "\r\n\"850\"\r\n", 850},
        FifthFieldCase{"Page437Named", kFourFields + "\r\n437\r\n", 437},
        FifthFieldCase{"AFieldAfterThePageIsNeverRead", kFourFields + "\r\n866\r\nnotes\r\n", 866},
        FifthFieldCase{"UnknownPage", kFourFields + "\r\n1251\r\n", 0},
        FifthFieldCase{"NotANumber", kFourFields + "\r\ncp866\r\n", 0},
        FifthFieldCase{"Text", kFourFields + "\r\nmade by hand\r\n", 0},
        FifthFieldCase{"Negative", kFourFields + "\r\n-866\r\n", 0},
        FifthFieldCase{"TooManyDigits", kFourFields + "\r\n0000866\r\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A set in another page: names, words, meanings and help in the page's bytes.
struct PageSet {
  const char* name;
  int page;
  const char* language;  // UTF-8
  const char* word;
  const char* meaning;
  const char* typed;     // a prefix of `word`
  friend std::ostream& operator<<(std::ostream& out, const PageSet& c) { return out << c.name; }
};

class PageSetTest : public ProgramTest, public ::testing::WithParamInterface<PageSet> {
 protected:
  const charset::CodePage& page() const { return *charset::find_code_page(GetParam().page); }
  std::string bytes(std::string_view utf8) const { return page().from_utf8(utf8); }

  void write_set() {
    const PageSet& set = GetParam();
    write_file("ldeck.dat", lines({bytes(set.language), "English", "one.dic", "two.dic",
                                   std::to_string(set.page)}));
    write_dictionary("one.dic", {{bytes(set.word), bytes(set.meaning)}, {"x", "y"}});
    write_dictionary("two.dic", {{"house", bytes(set.word)}});
    std::vector<std::string> help;
    for (int i = 1; i <= 22; ++i) help.push_back(bytes(set.word) + " " + std::to_string(i));
    write_file("ldeck1.hlp", lines(help));
  }
};

TEST_P(PageSetTest, MenuShowsTheLanguageInItsScript) {
  write_set();
  EXPECT_EQ(run({}), std::nullopt);
  expect_menu(GetParam().language, "English");
}

TEST_P(PageSetTest, AWordTypedInThePageIsEchoedAndFound) {
  write_set();
  const KeyScript lookup = script({{key("1")}, typed(bytes(GetParam().typed))});
  EXPECT_EQ(run(lookup), std::nullopt);
  EXPECT_EQ(row(8), "Enter word : " + std::string(GetParam().typed)) << "the echo";
  // Each run starts the program anew.
  EXPECT_EQ(run(script({lookup, keys({kEnter, "y"})})), std::nullopt);
  EXPECT_EQ(row(8), std::string(GetParam().typed) + " means : " + GetParam().meaning);
  EXPECT_EQ(run(script({lookup, keys({kEnter, "y", "x", "2"}), typed("hou"), keys({kEnter, "y"})})),
            std::nullopt);
  EXPECT_EQ(row(8), std::string("hou means : ") + GetParam().word);
}

// Every cell of the screen is drawn in the page's font, so the pixels of the word are the font's
// glyphs of its bytes.
TEST_P(PageSetTest, TheScreenIsDrawnInThePagesFont) {
  write_set();
  EXPECT_EQ(run(script({{key("1")}, typed(bytes(GetParam().word))})), std::nullopt);
  const std::string word = bytes(GetParam().word);
  const console::Font& font = console::Font::for_code_page(GetParam().page);
  ASSERT_EQ(font.code_page(), GetParam().page);
  const int first_column = 14;  // after "Enter word : "
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(word[i]);
    const auto rows = font.glyph(code);
    const int x0 = (first_column - 1 + int(i)) * console::kCellWidth;
    const int y0 = 7 * console::kCellHeight;
    for (int dy = 0; dy < console::kCellHeight; ++dy) {
      for (int dx = 0; dx < console::kCellWidth; ++dx) {
        const bool ink = (rows[std::size_t(dy)] & (0x80u >> dx)) != 0;
        ASSERT_EQ(console.screen().pixel(x0 + dx, y0 + dy) != 0, ink)
            << "letter " << i << " (code " << int(code) << ") at " << dx << "," << dy;
      }
    }
  }
}

TEST_P(PageSetTest, HelpIsShownThroughThePage) {
  write_set();
  EXPECT_EQ(run({key("3")}), std::nullopt);
  EXPECT_NE(row(6).find(std::string(GetParam().word) + " 1"), std::string::npos) << row(6);
}

// The farewell picture's shades, blocks and lines are the same bytes, and characters, on every
// page: it looks as on page 437.
TEST_P(PageSetTest, TheExitPictureLooksAsOnPage437) {
  write_set();
  EXPECT_EQ(run({key("5")}), 0);
  EXPECT_EQ(row(1), repeated_shade());
  EXPECT_NE(row(4).find("\u2588"), std::string::npos) << row(4);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, PageSetTest,
    ::testing::Values(PageSet{"Russian", 866, "Русский", "дом", "house, home", "до"},
                      PageSet{"Greek", 737, "Ελληνικά", "θάλασσα", "sea", "θάλ"},
                      PageSet{"Polish", 852, "Polski", "łódź", "boat", "łó"},
                      PageSet{"Turkish", 857, "Türkçe", "ışık", "light", "ışı"}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes whose glyphs look alike (a Cyrillic and a Latin capital A) still read back as the code
// that was drawn, so a Russian word comes back in Cyrillic.
TEST_F(ProgramTest, LookAlikeLettersReadBackAsTheOnesDrawn) {
  const charset::CodePage& russian = *charset::find_code_page(866);
  write_file("ldeck.dat", lines({russian.from_utf8("МАМА"), "MAMA", "one.dic", "two.dic", "866"}));
  EXPECT_EQ(run({}), std::nullopt);
  EXPECT_EQ(row(6), "     1 - МАМА to MAMA");
  EXPECT_EQ(row(8), "     2 - MAMA to МАМА");
}

}  // namespace
}  // namespace lexideck::app::testing
