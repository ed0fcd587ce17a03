// The browser's key events give the key strings the window gives.
#include "console/web/web_keys.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "charset/code_page.hpp"

namespace lexideck::console::web {
namespace {

using Kind = DomKeyEvent::Kind;

// The kind is left at its default, which the cases use as a key going down. As in the DOM, `key`
// is what the press types or the key's name, and `code` is the physical key.
DomKeyEvent down(std::string key, std::string code) {
  DomKeyEvent event;
  event.key = std::move(key);
  event.code = std::move(code);
  return event;
}

// Works on its own copy and overwrites all three flags. They are the modifier state reported with
// the event, so a case can start at Alt with a digit without first sending Alt itself.
DomKeyEvent with(DomKeyEvent event, bool shift, bool ctrl, bool alt) {
  event.shift = shift;
  event.ctrl = ctrl;
  event.alt = alt;
  return event;
}

// `alt` is false by default because the release of Alt is reported with the flag already cleared;
// the Alt number cases end on such an event.
DomKeyEvent up(std::string key, std::string code, bool alt = false) {
  DomKeyEvent event = down(std::move(key), std::move(code));
  event.kind = Kind::key_up;
  event.alt = alt;
  return event;
}

DomKeyEvent focus_lost() {
  DomKeyEvent event;
  event.kind = Kind::focus_lost;
  return event;
}

// Here `key` carries a whole run of UTF-8 text, perhaps several characters, and `code` stays empty
// since no physical key is known.
DomKeyEvent text(std::string typed) {
  DomKeyEvent event;
  event.kind = Kind::text;
  event.key = std::move(typed);
  return event;
}

// One translator sees the whole list, so an Alt number begun by one event can be finished or
// spoiled by a later one. The keys pile up in one vector, and the returned actions are ignored;
// the WebKeyActions tests look at those.
std::vector<std::string> keys_of(const std::vector<DomKeyEvent>& events) {
  WebKeyTranslator translator;
  std::vector<std::string> keys;
  for (const DomKeyEvent& event : events) translator.translate(event, keys);
  return keys;
}

// An extended key is two bytes, a zero and then the scan code: ext(72) is "\0H". The braces build
// the string from its characters; a plain C string literal would end at the zero.
std::string ext(int scan) { return std::string{'\0', char(scan)}; }

// The events go in together and `keys` is all that may come out, in order; an empty list means
// that the events must give no key.
struct Case {
  const char* name;
  std::vector<DomKeyEvent> events;
  std::vector<std::string> keys;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of Case. Failures
// then show the name instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WebKeys : public ::testing::TestWithParam<Case> {};

TEST_P(WebKeys, GiveThePcKeyStrings) {
  EXPECT_EQ(keys_of(GetParam().events), GetParam().keys) << GetParam().name;
}

// Expected bytes are in page 437, where "\x82" is é. An Alt number is read in decimal and cut to a
// byte: 1, 3, 0 give 130, which is "\x82", and 2, 6, 5 give 265, less 256 is "\x09". In the
// spoiled number the x gives its own key and drops the 6, so the 5 begins a new number and "\x05"
// comes out, not 65. The tests are named by index because the case names hold spaces and
// punctuation, which GoogleTest does not accept; a case put in the middle therefore renames those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Events, WebKeys,
    ::testing::Values(
        Case{"a letter by what it types", {down("h", "KeyH")}, {"h"}},
        Case{"a layout's own letter (AZERTY a on the Q key)", {down("a", "KeyQ")}, {"a"}},
        Case{"shifted", {with(down("H", "KeyH"), true, false, false)}, {"H"}},
        Case{"a character of the PC set", {down("\xC3\xA9", "Digit2")}, {"\x82"}},
        Case{"a character the PC set lacks gives nothing", {down("\xE2\x82\xAC", "KeyE")}, {}},
        Case{"Enter, Esc, Backspace, Tab",
             {down("Enter", "Enter"), down("Escape", "Escape"), down("Backspace", "Backspace"),
              down("Tab", "Tab")},
             {"\r", "\x1b", "\b", "\t"}},
        Case{"the keypad's Enter", {down("Enter", "NumpadEnter")}, {"\r"}},
        Case{"arrows", {down("ArrowLeft", "ArrowLeft"), down("ArrowRight", "ArrowRight"),
                        down("ArrowUp", "ArrowUp"), down("ArrowDown", "ArrowDown")},
             {ext(75), ext(77), ext(72), ext(80)}},
        Case{"the cursor block", {down("Home", "Home"), down("End", "End"),
                                  down("PageUp", "PageUp"), down("PageDown", "PageDown"),
                                  down("Insert", "Insert"), down("Delete", "Delete")},
             {ext(71), ext(79), ext(73), ext(81), ext(82), ext(83)}},
        Case{"F1, F10, F12", {down("F1", "F1"), down("F10", "F10"), down("F12", "F12")},
             {ext(59), ext(68), ext(134)}},
        Case{"Shift, Ctrl and Alt with F1",
             {with(down("F1", "F1"), true, false, false), with(down("F1", "F1"), false, true, false),
              with(down("F1", "F1"), false, false, true)},
             {ext(84), ext(94), ext(104)}},
        Case{"Shift-Tab", {with(down("Tab", "Tab"), true, false, false)}, {ext(15)}},
        Case{"keypad without Num Lock is the cursor block, its 5 gives nothing",
             {down("ArrowUp", "Numpad8"), down("Clear", "Numpad5")}, {ext(72)}},
        Case{"keypad with Num Lock types digits", {down("7", "Numpad7")}, {"7"}},
        Case{"Ctrl with a letter", {with(down("c", "KeyC"), false, true, false)}, {"\x03"}},
        Case{"Ctrl with a letter of another script takes the key's letter",
             {with(down("\xD1\x81", "KeyC"), false, true, false)}, {"\x03"}},
        Case{"Ctrl with a digit gives nothing", {with(down("1", "Digit1"), false, true, false)},
             {}},
        Case{"Ctrl-Enter and Ctrl-Backspace",
             {with(down("Enter", "Enter"), false, true, false),
              with(down("Backspace", "Backspace"), false, true, false)},
             {"\n", "\x7f"}},
        Case{"Alt with a letter by its physical key",
             {with(down("q", "KeyQ"), false, false, true), with(down("a", "KeyQ"), false, false, true)},
             {ext(16), ext(16)}},
        Case{"Alt with a digit, '-', '='",
             {with(down("1", "Digit1"), false, false, true), with(down("-", "Minus"), false, false, true),
              with(down("=", "Equal"), false, false, true)},
             {ext(120), ext(130), ext(131)}},
        Case{"Alt with punctuation, Esc or Backspace gives nothing",
             {with(down(",", "Comma"), false, false, true),
              with(down("Escape", "Escape"), false, false, true),
              with(down("Backspace", "Backspace"), false, false, true)},
             {}},
        Case{"Ctrl-Alt gives nothing", {with(down("x", "KeyX"), false, true, true)}, {}},
        Case{"Alt and keypad digits give the code when Alt goes up",
             {with(down("1", "Numpad1"), false, false, true), with(down("3", "Numpad3"), false, false, true),
              with(down("0", "Numpad0"), false, false, true), up("Alt", "AltLeft")},
             {"\x82"}},
        Case{"an Alt number keeps its low byte", {with(down("2", "Numpad2"), false, false, true),
                                                  with(down("6", "Numpad6"), false, false, true),
                                                  with(down("5", "Numpad5"), false, false, true),
                                                  up("Alt", "AltLeft")},
             {"\x09"}},
        Case{"Alt numbers 0 and 253 give nothing",
             {with(down("0", "Numpad0"), false, false, true), up("Alt", "AltLeft"),
              with(down("2", "Numpad2"), false, false, true), with(down("5", "Numpad5"), false, false, true),
              with(down("3", "Numpad3"), false, false, true), up("Alt", "AltRight")},
             {}},
        Case{"another key spoils an Alt number",
             {with(down("6", "Numpad6"), false, false, true), with(down("x", "KeyX"), false, false, true),
              with(down("5", "Numpad5"), false, false, true), up("Alt", "AltLeft")},
             {ext(45), "\x05"}},
        Case{"losing the keyboard forgets an Alt number",
             {with(down("6", "Numpad6"), false, false, true), focus_lost(),
              up("Alt", "AltLeft")},
             {}},
        Case{"modifiers, dead keys and unnamed keys give nothing",
             {down("Shift", "ShiftLeft"), down("Control", "ControlLeft"), down("Alt", "AltLeft"),
              down("CapsLock", "CapsLock"), down("Dead", "BracketLeft"),
              down("Unidentified", ""), down("Process", "KeyA"), down("Pause", "Pause")},
             {}},
        Case{"the system's own combinations give nothing",
             [] {
               // The same event without `meta` would type "c"; the flag alone must silence it.
               DomKeyEvent event = down("c", "KeyC");
               event.meta = true;
               return std::vector<DomKeyEvent>{event};
             }(),
             {}},
        Case{"AltGr types the layout's character though Ctrl and Alt are reported",
             [] {
               // These are the flags of the Ctrl-Alt case, which gives nothing. Only `alt_graph`
               // tells the two apart, so it has to be looked at before Ctrl and Alt.
               DomKeyEvent event = with(down("@", "KeyQ"), false, true, true);
               event.alt_graph = true;
               return std::vector<DomKeyEvent>{event};
             }(),
             {"@"}},
        Case{"text from an on-screen keyboard, one key a character",
             {text("h\xC3\xA9!")}, {"h", "\x82", "!"}},
        Case{"control characters and what the PC set lacks in text are dropped",
             {text("a\x01\x7f\xE2\x82\xAC" "b")}, {"a", "b"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// The toggle comes back as the return value and not through `keys`, so the caller must look at
// both.
TEST(WebKeyActions, AltEnterTogglesFullScreenOnceAndIsNoKey) {
  WebKeyTranslator translator;
  std::vector<std::string> keys;
  DomKeyEvent alt_enter = with(down("Enter", "Enter"), false, false, true);
  EXPECT_EQ(translator.translate(alt_enter, keys), WebKeyTranslator::Action::toggle_fullscreen);
  // A held key sends further events marked as repeats. Acting on them would flip the screen back
  // and forth, yet they must not turn into an Enter key either, which the check on `keys` covers
  // for both calls.
  alt_enter.repeat = true;
  EXPECT_EQ(translator.translate(alt_enter, keys), WebKeyTranslator::Action::none);
  EXPECT_TRUE(keys.empty());
}

// 6 and 5 make 65, the letter A. Were the two repeats counted, the number would be 6665, whose low
// byte is 9.
TEST(WebKeyActions, AHeldAltKeypadDigitCountsOnce) {
  DomKeyEvent first = with(down("6", "Numpad6"), false, false, true);
  DomKeyEvent repeated = first;
  repeated.repeat = true;
  EXPECT_EQ(keys_of({first, repeated, repeated, with(down("5", "Numpad5"), false, false, true),
                     up("Alt", "AltLeft")}),
            std::vector<std::string>{"A"});
}

// In a set of another page, letters typed on its keyboard layout are that page's bytes, from a key
// or as text; what the page lacks is dropped, as on page 437.
TEST(WebKeyActions, LettersBecomeTheSetsPagesBytes) {
  WebKeyTranslator translator;
  // The page is set before any event, as each character is turned into a byte while its event is
  // translated. The lookup's result is dereferenced unchecked, so page 866 has to be among the
  // known pages.
  translator.set_code_page(*charset::find_code_page(866));
  std::vector<std::string> keys;
  translator.translate(down("\xD0\xB4", "KeyL"), keys);  // д on a Russian layout
  // Page 437 does have é, as the case for Digit2 shows, so its absence here proves that the set
  // page is used in place of 437 and not beside it.
  translator.translate(text("\xD0\xBE\xD0\xBC\xC3\xA9"), keys);  // ом, then é the page lacks
  // Both calls append to the same vector: one byte from the key event, then two from the text, in
  // the order typed.
  EXPECT_EQ(keys, (std::vector<std::string>{"\xA4", "\xAE", "\xAC"}));
}

}  // namespace
}  // namespace lexideck::console::web
