// Typed bytes, Esc, Alt combinations, terminfo's key strings and stray escape sequences as key
// strings, with the time each byte arrived.
#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace lexideck::console::terminal {
namespace {

using namespace std::chrono_literals;
using Time = KeyDecoder::TimePoint;

// Arrival times in the tests below are chosen around this value: gaps of 10 to 40 ms keep bytes
// together, gaps of 100 ms and more part them. Changing it means choosing those times again.
constexpr auto kDelay = 50ms;

// A PC extended key is a zero byte followed by its scan code. The braces build the string from two
// characters; a C string would end at the zero.
std::string ext(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// Hands out a reference into the table, and xterm_keys() keeps such addresses, so the table has to
// outlive the call. Names are compared by content, not by pointer.
const TerminalKeyRow& row(const char* capability) {
  for (const TerminalKeyRow& r : terminal_key_table()) {
    if (std::string_view(r.capability) == capability) return r;
  }
  // A misspelt capability ends the test here instead of comparing against some other row.
  throw std::invalid_argument(capability);
}

// A few keys as xterm sends them.
KeySequences xterm_keys() {
  // Several sequences share the beginnings Esc [ and Esc O, so a lone Esc or an unfinished
  // sequence stays ambiguous until more bytes or the delay settle it.
  return {{"\x1b[A", &row("kcuu1")}, {"\x1b[1;5D", &row("kLFT5")}, {"\x1bOE", &row("kb2")},
          {"\x1bOP", &row("kf1")},   {"\x7f", &row("kbs")}};
}

// Fixed to UTF-8 so that results don't depend on the locale the tests run in.
KeyDecoder decoder() { return KeyDecoder(xterm_keys(), TypedCharacters::utf8_only(), kDelay); }

// Every key the bytes give when they all arrive at once and the delay is long over; `dropped`
// counts the typed characters that gave none.
std::vector<std::string> decode_all(const std::string& bytes, std::size_t* dropped = nullptr,
                                    KeyDecoder keys = decoder()) {
  keys.feed(bytes, Time{});
  std::vector<std::string> out;
  const std::size_t lost = keys.take_keys(Time{} + 1s, out);
  if (dropped != nullptr) *dropped = lost;
  return out;
}

TEST(KeyDecoder, TypedCharacters) {
  struct Case {
    const char* typed;  // UTF-8
    std::string expected;
  };
  const Case cases[] = {
      {"a", "a"},         {"Z", "Z"},           {"5", "5"},          {"~", "~"},
      {"\r", "\r"},       {"\n", "\n"},         {"\t", "\t"},        {"\b", "\b"},
      {"\x7f", "\b"},     {"\x01", "\x01"},     {"\x03", "\x03"},    {"\x11", "\x11"},
      {"\x13", "\x13"},   {"\x1a", "\x1a"},     {"\x1c", "\x1c"},    {"\x1f", "\x1f"},
      {"\u00e9", "\x82"}, {"\u00df", "\xE1"},   {"\u263A", "\x01"},  {"\xC2\x85", ""},
      {"\xC2\x9B", ""},   {"\U0001F600", ""},  {"\xFF", ""},
  };
  for (const Case& c : cases) {
    std::size_t dropped = 0;
    EXPECT_EQ(decode_all(c.typed, &dropped),
              c.expected.empty() ? std::vector<std::string>{} : std::vector{c.expected})
        << c.typed;
    EXPECT_EQ(dropped, c.expected.empty() ? 1u : 0u) << "a character that gives no key: " << c.typed;
  }
  // What the PC set lacks, as import writes it: the ligature as two letters, the euro as three.
  EXPECT_EQ(decode_all("\u0153\u20ac"), (std::vector<std::string>{"o", "e", "E", "U", "R"}));
  // Ctrl-2 (Ctrl-@) sends code 0; the PC gives the extended key 3.
  EXPECT_EQ(decode_all(std::string(1, '\0')), std::vector{ext(3)});
}

// Characters that give no key are counted, each once, however many bytes it took to type them
// and wherever they came among others; keys that merely have no PC form are no typed characters.
TEST(KeyDecoder, CountsTheTypedCharactersThatGiveNoKey) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> keys;
    std::size_t dropped;
  };
  const Case cases[] = {
      {"cafe with an emoji", "caf\U0001F600", {"c", "a", "f"}, 1},
      {"two in a row", "\U0001F600\U0001F601x", {"x"}, 2},
      {"two bytes of no character, then a letter", "\xE2\x82" "a", {"a"}, 2},
      {"Alt with a character outside ASCII", "\x1b\u00e9", {}, 0},
      {"the keypad's 5", "\x1bOE", {}, 0},
      {"a sequence nobody names", "\x1b[99~", {}, 0},
  };
  for (const Case& c : cases) {
    std::size_t dropped = 99;
    EXPECT_EQ(decode_all(c.typed, &dropped), c.keys) << c.what;
    EXPECT_EQ(dropped, c.dropped) << c.what;
  }
}

// Under LC_ALL=C a UTF-8 terminal's é is two bytes the locale does not know: nothing, and each
// byte counted (the bell rings at most once a frame anyway).
TEST(KeyDecoder, UnderTheCLocaleUtf8LettersAreCountedAsLost) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  std::size_t dropped = 0;
  const auto keys = decode_all("caf\u00e9", &dropped, KeyDecoder(xterm_keys(), TypedCharacters(), kDelay));
  std::setlocale(LC_CTYPE, previous.c_str());
  EXPECT_EQ(keys, (std::vector<std::string>{"c", "a", "f"}));
  EXPECT_GE(dropped, 1u);
}

TEST(KeyDecoder, EscAltAndSequencesNoOneNames) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> expected;
  };
  // A trailing letter shows where a swallowed sequence ends: in Esc [1;9Cb the C closes it and b
  // is a key again. Literals are split where a following digit or a to f would extend the hex
  // escape.
  const Case cases[] = {
      {"Esc alone", "\x1b", {"\x1b"}},
      {"Alt with a letter", "\x1bq", {ext(16)}},
      {"Alt with a capital", "\x1bM", {ext(50)}},
      {"Alt with digits, - and =", "\x1b" "1\x1b" "0\x1b-\x1b=", {ext(120), ext(129), ext(130), ext(131)}},
      {"Alt-O alone", "\x1bO", {ext(24)}},
      {"Alt with punctuation gives nothing", "\x1b,x", {"x"}},
      {"Alt with Esc gives nothing", "\x1b\x1b", {}},
      {"Alt with Enter gives nothing", "\x1b\r", {}},
      {"Alt with a non-ASCII letter gives nothing", "\x1b\u00e9" "a", {"a"}},
      {"focus report", "\x1b[Ia", {"a"}},
      {"unknown modifier form", "\x1b[1;9Cb", {"b"}},
      {"bracketed paste keeps its text", "\x1b[200~hi\x1b[201~", {"h", "i"}},
      {"unknown SS3 key", "\x1bOxy", {"y"}},
      {"Alt with a cursor key", "\x1b\x1b[A", {}},
      {"a table key", "\x1b[1;5D", {ext(115)}},
      {"a table key among letters", "a\x1b[Ab", {"a", ext(72), "b"}},
      {"keypad 5 gives nothing", "\x1bOE", {}},
      {"Backspace from the table", "\x7f", {"\b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.expected) << c.what;
}

TEST(KeyDecoder, BytesBelongTogetherOnlyWithinTheEscapeDelay) {
  struct Arrival {
    std::string bytes;
    std::chrono::milliseconds at;
  };
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    std::vector<std::string> expected;
  };
  // With "1 Esc" at 0 ms, Esc at 100 ms and x at 400 ms, both gaps exceed 50 ms, so four keys come
  // out; the two Escs sent together would give none.
  const Case cases[] = {
      {"Esc and a key 200 ms apart are two keys", {{"\x1b", 0ms}, {"2", 200ms}}, {"\x1b", "2"}},
      {"Esc and a key sent together are Alt with it", {{"\x1b", 0ms}, {"2", 0ms}}, {ext(121)}},
      {"within the delay they still belong together", {{"\x1b", 0ms}, {"2", 40ms}}, {ext(121)}},
      {"a cursor key in pieces", {{"\x1b", 0ms}, {"[", 20ms}, {"A", 40ms}}, {ext(72)}},
      {"a sequence broken off by a pause", {{"\x1b[", 0ms}, {"A", 300ms}}, {"A"}},
      {"a character in two pieces", {{"\xC3", 0ms}, {"\xA9", 10ms}}, {"\x82"}},
      {"a character whose rest never came", {{"\xC3", 0ms}, {"a", 200ms}}, {"a"}},
      {"order is kept", {{"1\x1b", 0ms}, {"\x1b", 100ms}, {"x", 400ms}}, {"1", "\x1b", "\x1b", "x"}},
  };
  for (const Case& c : cases) {
    KeyDecoder keys = decoder();
    std::vector<std::string> out;
    for (const Arrival& arrival : c.arrivals) {
      keys.feed(arrival.bytes, Time{} + arrival.at);
      // No call is made between arrivals, so an Esc at 0 ms is still held when the 2 comes at 200
      // ms. Only the recorded arrival times can tell the two apart.
      keys.take_keys(Time{} + arrival.at, out);
    }
    keys.take_keys(Time{} + 10s, out);
    EXPECT_EQ(out, c.expected) << c.what;
    EXPECT_FALSE(keys.decision_due()) << c.what << ": nothing left waiting";
  }
}

TEST(KeyDecoder, WaitsForWhatMayStillGrowAndSaysUntilWhen) {
  KeyDecoder keys = decoder();
  std::vector<std::string> out;
  keys.feed("a\x1b", Time{} + 5ms);
  keys.take_keys(Time{} + 10ms, out);
  EXPECT_EQ(out, std::vector<std::string>{"a"});
  ASSERT_TRUE(keys.decision_due());
  // The deadline counts from the byte's arrival at 5 ms, not from the call at 10 ms: 5 + 50 = 55
  // ms.
  EXPECT_EQ(*keys.decision_due(), Time{} + 5ms + kDelay);
  // Asking exactly at the deadline is late enough to settle the Esc, and the new key is appended
  // to those already in the list.
  keys.take_keys(*keys.decision_due(), out);
  EXPECT_EQ(out, (std::vector<std::string>{"a", "\x1b"}));
  keys.feed("\x1b", Time{});
  // Clearing drops the waiting Esc together with its deadline.
  keys.clear();
  EXPECT_FALSE(keys.decision_due());
}

TEST(KeyTable, EveryRowNamesAKeyOfThePcTable) {
  for (const TerminalKeyRow& r : terminal_key_table()) {
    const std::string key = key_string(r);
    // This is the one key allowed an empty string; for another row it would mean a key press
    // silently lost.
    if (r.key == PcKey::keypad_5) {
      EXPECT_EQ(key, "") << r.capability;
    } else {
      EXPECT_FALSE(key.empty()) << r.capability << " gives nothing";
    }
  }
  // The issue's list, checked against the rows (the strings come from the PC table).
  struct Case {
    const char* capability;
    std::string expected;
  };
  // Function keys are checked at the ends of runs of ten: kf13 is 84 and kf22 is 84 + 9 = 93. kf11
  // and kf12 lie outside the runs, at 133 and 134. Shifted left arrow, kLFT, gives the same 75 as
  // kcub1.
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
