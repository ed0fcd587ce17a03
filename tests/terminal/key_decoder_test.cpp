// Typed characters, Esc, Alt combinations and stray escape sequences as key strings.
#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace lexideck::console::terminal {
namespace {

std::string ext(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// Units as a terminal would send them, all there at once.
class ScriptedSource final : public InputSource {
 public:
  explicit ScriptedSource(std::vector<InputUnit> units) : units_(units.begin(), units.end()) {}
  std::optional<InputUnit> next(bool) override {
    if (units_.empty()) return std::nullopt;
    InputUnit unit = units_.front();
    units_.pop_front();
    return unit;
  }
  bool empty() const { return units_.empty(); }

 private:
  std::deque<InputUnit> units_;
};

std::vector<InputUnit> text(std::u32string_view characters) {
  std::vector<InputUnit> units;
  for (const char32_t c : characters) units.push_back(InputUnit::typed(c));
  return units;
}

// Every key string the units give, in order.
std::vector<std::string> decode_all(std::vector<InputUnit> units) {
  ScriptedSource source(std::move(units));
  std::vector<std::string> keys;
  while (const auto unit = source.next(false)) {
    std::string key = decode_key(*unit, source);
    if (!key.empty()) keys.push_back(std::move(key));
  }
  return keys;
}

const TerminalKeyRow& row(const char* capability) {
  for (const TerminalKeyRow& r : terminal_key_table()) {
    if (std::string_view(r.capability) == capability) return r;
  }
  throw std::invalid_argument(capability);
}

TEST(KeyDecoder, TypedCharacters) {
  struct Case {
    char32_t typed;
    std::string expected;
  };
  const Case cases[] = {
      {U'a', "a"},       {U'Z', "Z"},        {U'5', "5"},       {U'~', "~"},
      {13, "\r"},        {10, "\n"},         {9, "\t"},         {8, "\b"},
      {127, "\b"},       {1, "\x01"},        {3, "\x03"},       {17, "\x11"},
      {19, "\x13"},      {26, "\x1a"},       {28, "\x1c"},      {31, "\x1f"},
      {0, ""},           {U'\u00e9', "\x82"}, {U'\u00df', "\xE1"}, {U'\u263A', "\x01"},
      {U'\u20ac', ""},   {0x85, ""},         {0x9B, ""},        {U'\U0001F600', ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_all({InputUnit::typed(c.typed)}),
              c.expected.empty() ? std::vector<std::string>{} : std::vector{c.expected})
        << "U+" << std::hex << unsigned(c.typed);
  }
}

TEST(KeyDecoder, EscAltAndSequencesNoOneNames) {
  struct Case {
    const char* what;
    std::vector<InputUnit> units;
    std::vector<std::string> expected;
  };
  auto with = [](std::vector<InputUnit> a, std::vector<InputUnit> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"Esc alone", text(U"\x1b"), {"\x1b"}},
      {"Alt with a letter", text(U"\x1bq"), {ext(16)}},
      {"Alt with a capital", text(U"\x1bM"), {ext(50)}},
      {"Alt with digits, - and =", text(U"\x1b" "1\x1b" "0\x1b-\x1b="),
       {ext(120), ext(129), ext(130), ext(131)}},
      {"Alt-O alone", text(U"\x1bO"), {ext(24)}},
      {"Alt with punctuation gives nothing", text(U"\x1b,x"), {"x"}},
      {"Alt with Esc gives nothing", text(U"\x1b\x1b"), {}},
      {"Alt with Enter gives nothing", text(U"\x1b\r"), {}},
      {"Alt with a non-ASCII letter gives nothing", text(U"\x1b\u00e9a"), {"a"}},
      {"focus report", text(U"\x1b[Ia"), {"a"}},
      {"unknown modifier form", text(U"\x1b[1;9Cb"), {"b"}},
      {"bracketed paste keeps its text", text(U"\x1b[200~hi\x1b[201~"), {"h", "i"}},
      {"unknown SS3 key", text(U"\x1bOxy"), {"y"}},
      {"Esc then a cursor key", with(text(U"\x1b"), {InputUnit::key(row("kcuu1"))}), {}},
      {"a key with no PC form", {InputUnit::other(), InputUnit::typed(U'k')}, {"k"}},
      {"a table key", {InputUnit::key(row("kLFT5"))}, {ext(115)}},
      {"keypad 5 gives nothing", {InputUnit::key(row("kb2"))}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.units), c.expected) << c.what;
}

TEST(KeyTable, EveryRowNamesAKeyOfThePcTable) {
  for (const TerminalKeyRow& r : terminal_key_table()) {
    const std::string key = key_string(r);
    if (r.key == PcKey::keypad_5) {
      EXPECT_EQ(key, "") << r.capability;
    } else {
      EXPECT_FALSE(key.empty()) << r.capability << " gives nothing";
    }
  }
  // The list, checked against the rows (the strings come from the PC table).
  struct Case {
    const char* capability;
    std::string expected;
  };
  const Case cases[] = {
      {"kcuu1", ext(72)}, {"kcud1", ext(80)}, {"kcub1", ext(75)}, {"kcuf1", ext(77)},
      {"khome", ext(71)}, {"kend", ext(79)},  {"kpp", ext(73)},   {"knp", ext(81)},
      {"kich1", ext(82)}, {"kdch1", ext(83)}, {"kf1", ext(59)},   {"kf10", ext(68)},
      {"kf11", ext(133)}, {"kf12", ext(134)}, {"kf13", ext(84)},  {"kf22", ext(93)},
      {"kf25", ext(94)},  {"kf34", ext(103)}, {"kf49", ext(104)}, {"kf58", ext(113)},
      {"kLFT5", ext(115)}, {"kRIT5", ext(116)}, {"kEND5", ext(117)}, {"kNXT5", ext(118)},
      {"kHOM5", ext(119)}, {"kPRV5", ext(132)}, {"kcbt", ext(15)},  {"kLFT", ext(75)},
      {"kbs", "\b"},      {"kent", "\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(key_string(row(c.capability)), c.expected) << c.capability;
}

}  // namespace
}  // namespace lexideck::console::terminal
