// SDL keyboard events to PC key strings: text for printable characters, the shared table for the
// rest, Ctrl and Alt combinations, and the Alt + keypad character codes.
#include "console/window/key_translator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexideck::console::window {
namespace {

// Builds the two-character form of a key without a character: a NUL, then the scan code, so
// ext(75) is "\0K". The brace list keeps the NUL, where a plain C string would end at it and come
// out empty. The cast is needed because braces refuse to narrow an int to a char.
std::string ext(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// One keyboard happening as SDL reports it.
struct Event {
  // A repeat is a kind of its own here, though SDL reports it as a key-down with a flag set;
  // to_sdl turns it back into that. A text event uses only `typed`, and the key kinds use only the
  // fields between.
  enum Kind { down, up, repeat, text } kind;
  SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode symbol = SDLK_UNKNOWN;
  Uint16 mod = KMOD_NONE;
  const char* typed = "";
};

Event down(SDL_Scancode code, SDL_Keycode symbol, Uint16 mod = KMOD_NONE) {
  return {Event::down, code, symbol, mod};
}
Event up(SDL_Scancode code, SDL_Keycode symbol, Uint16 mod = KMOD_NONE) {
  return {Event::up, code, symbol, mod};
}
Event text(const char* typed) { return {Event::text, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, typed}; }

// Expands the shorthand into a real SDL event. Fields not set here, such as the window ID and the
// timestamp, stay zero.
SDL_Event to_sdl(const Event& e) {
  SDL_Event event{};
  if (e.kind == Event::text) {
    event.type = SDL_TEXTINPUT;
    // SDL_strlcpy cuts the text to the event's fixed buffer and ends it with a NUL. The return
    // below matters because `text` and `key` share storage in the SDL_Event union: writing the key
    // fields as well would overwrite the text.
    SDL_strlcpy(event.text.text, e.typed, sizeof(event.text.text));
    return event;
  }
  event.type = e.kind == Event::up ? SDL_KEYUP : SDL_KEYDOWN;
  event.key.state = e.kind == Event::up ? SDL_RELEASED : SDL_PRESSED;
  // Only this flag tells a held key from a fresh press, as type and state are the same for both.
  event.key.repeat = e.kind == Event::repeat ? 1 : 0;
  event.key.keysym.scancode = e.code;
  event.key.keysym.sym = e.symbol;
  event.key.keysym.mod = e.mod;
  return event;
}

// Feeds all events to the one translator in order, so what it remembers, such as a number begun
// under Alt, carries from one event to the next. The strings gather in a single list, and one
// event may add several: the text "ü£" gives two. The returned action is dropped here; the
// Alt+Enter test checks it instead.
std::vector<std::string> translate(KeyTranslator& translator, const std::vector<Event>& events) {
  std::vector<std::string> keys;
  for (const Event& e : events) translator.translate(to_sdl(e), keys);
  return keys;
}

// A plain key as X11 and Wayland report it: key down, its text, key up.
std::vector<Event> press(SDL_Scancode code, SDL_Keycode symbol, const char* typed,
                         Uint16 mod = KMOD_NONE) {
  // The text has to sit between down and up. The translator decides at the key-down whether the
  // text that follows counts, and once the key is up, text is typed again. An empty `typed` stands
  // for a key that produces no text and adds no event.
  std::vector<Event> events{down(code, symbol, mod)};
  if (*typed != '\0') events.push_back(text(typed));
  events.push_back(up(code, symbol, mod));
  return events;
}

// Alt held, digits on the keypad, Alt let go.
std::vector<Event> alt_number(const std::string& digits, Uint16 alt = KMOD_LALT,
                              Uint16 num_lock = KMOD_NUM) {
  // Both Alt keys are sent with the symbol SDLK_LALT, so the scan code and the modifier are what
  // tell left from right.
  const SDL_Scancode alt_key = alt == KMOD_LALT ? SDL_SCANCODE_LALT : SDL_SCANCODE_RALT;
  std::vector<Event> events{down(alt_key, SDLK_LALT, alt)};
  for (const char digit : digits) {
    // SDL numbers the keypad scan codes 1 to 9 and then 0, so zero cannot come from the sum. For
    // '7' the sum is SDL_SCANCODE_KP_1 + 6, which is SDL_SCANCODE_KP_7. `digits` must hold decimal
    // digits only.
    const auto code = digit == '0' ? SDL_SCANCODE_KP_0
                                   : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (digit - '1'));
    const char typed[2] = {digit, '\0'};
    // The symbol is SDLK_KP_0 for every digit, so a number comes out right only if the translator
    // reads the digit from the scan code. Text accompanies the digit only with Num Lock on, and
    // must not show up as a key of its own.
    for (const Event& e : press(code, SDLK_KP_0, num_lock ? typed : "", Uint16(alt | num_lock))) {
      events.push_back(e);
    }
  }
  // The modifier no longer includes Alt on its own release, so the translator has to finish the
  // number from the key that went up, not from the modifier state.
  events.push_back(up(alt_key, SDLK_LALT, num_lock));
  return events;
}

// Puts the sequences end to end for one translator, so a case made of several presses also checks
// that no press disturbs the next.
std::vector<Event> join(std::initializer_list<std::vector<Event>> parts) {
  std::vector<Event> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// `expected` lists the key strings in order over the whole sequence; an empty list means that no
// event may give a key.
struct Case {
  const char* name;
  std::vector<Event> events;
  std::vector<std::string> expected;
};

TEST(KeyTranslator, GivesThePcKeyStrings) {
  const Uint16 shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT, ralt = KMOD_RALT;
  // Some results need working out. Alt with 321 gives "A" because 321 - 256 = 65, while 256 leaves
  // a low byte of 0 and so no key. In the spoiled number, B drops the 6 typed before it and gives
  // its own scan code, 48; the 5 after it starts a new number, hence "\x05". Strings that contain
  // a NUL are given an explicit length, or they would end at it.
  const std::vector<Case> cases{
      {"letters and digits come from the text", join({press(SDL_SCANCODE_A, 'a', "a"),
                                                      press(SDL_SCANCODE_A, 'a', "A", shift),
                                                      press(SDL_SCANCODE_1, '1', "1")}),
       {"a", "A", "1"}},
      {"the layout decides the character",  // a German keyboard's Z key, y on the keycap
       press(SDL_SCANCODE_Z, 'y', "y"), {"y"}},
      {"text outside ASCII through the CP437 table", {text("é"), text("ü£")},
       {"\x82", "\x81", "\x9C"}},
      {"text without a CP437 code as import spells it", {text("œ"), text("€")},
       {"o", "e", "E", "U", "R"}},
      {"text with no plain spelling, or a glyph of a Ctrl key, gives nothing",
       {text("\U0001F600"), text("☺")}, {}},
      {"named keys", join({press(SDL_SCANCODE_RETURN, SDLK_RETURN, ""),
                           press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, ""),
                           press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, ""),
                           press(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, ""),
                           press(SDL_SCANCODE_TAB, SDLK_TAB, "")}),
       {"\r", "\r", "\x1b", "\b", "\t"}},
      {"extended keys", join({press(SDL_SCANCODE_LEFT, SDLK_LEFT, ""),
                              press(SDL_SCANCODE_RIGHT, SDLK_RIGHT, ""),
                              press(SDL_SCANCODE_F1, SDLK_F1, ""),
                              press(SDL_SCANCODE_F10, SDLK_F10, ""),
                              press(SDL_SCANCODE_DELETE, SDLK_DELETE, ""),
                              press(SDL_SCANCODE_TAB, SDLK_TAB, "", shift),
                              press(SDL_SCANCODE_F2, SDLK_F2, "", alt)}),
       {ext(75), ext(77), ext(59), ext(68), ext(83), ext(15), ext(105)}},
      {"the keypad without Num Lock is the cursor block",
       join({press(SDL_SCANCODE_KP_4, SDLK_KP_4, ""), press(SDL_SCANCODE_KP_8, SDLK_KP_8, ""),
             press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, ""),
             press(SDL_SCANCODE_KP_5, SDLK_KP_5, "")}),
       {ext(75), ext(72), ext(83)}},
      {"the keypad with Num Lock types digits",
       press(SDL_SCANCODE_KP_4, SDLK_KP_4, "4", KMOD_NUM), {"4"}},
      {"a held key repeats", {down(SDL_SCANCODE_LEFT, SDLK_LEFT),
                              {Event::repeat, SDL_SCANCODE_LEFT, SDLK_LEFT}, text("x")},
       {ext(75), ext(75), "x"}},
      {"Ctrl with a letter gives its control code, the layout's letter",
       join({press(SDL_SCANCODE_C, 'c', "", ctrl), press(SDL_SCANCODE_Z, 'y', "", ctrl),
             press(SDL_SCANCODE_RETURN, SDLK_RETURN, "", ctrl),
             press(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "", ctrl)}),
       {"\x03", "\x19", "\n", "\x7f"}},
      {"Ctrl with [ \\ ] 6 - gives 27 to 31, Ctrl-2 (Ctrl-@) code 0 then 3, Shift or not",
       join({press(SDL_SCANCODE_LEFTBRACKET, '[', "", ctrl),
             press(SDL_SCANCODE_BACKSLASH, '\\', "", ctrl),
             press(SDL_SCANCODE_RIGHTBRACKET, ']', "", ctrl), press(SDL_SCANCODE_6, '6', "", ctrl),
             press(SDL_SCANCODE_MINUS, '-', "", ctrl | shift),
             press(SDL_SCANCODE_2, '2', "", ctrl | shift), press(SDL_SCANCODE_2, '2', "2", ctrl)}),
       {"\x1b", "\x1c", "\x1d", "\x1e", "\x1f", std::string("\0\x03", 2), std::string("\0\x03", 2)}},
      {"Ctrl with another key gives nothing, even where the system types text",
       join({press(SDL_SCANCODE_1, '1', "1", ctrl), press(SDL_SCANCODE_A, 'a', "a", ctrl | alt)}),
       {}},
      {"Ctrl-Break and Pause give nothing",
       join({press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, "", ctrl), press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, "")}),
       {}},
      {"Alt with a letter or digit gives its scan code, not the text",
       join({press(SDL_SCANCODE_Q, 'q', "q", alt), press(SDL_SCANCODE_1, '1', "1", alt),
             press(SDL_SCANCODE_EQUALS, '=', "=", alt)}),
       {ext(16), ext(120), ext(131)}},
      {"Alt with Esc, Backspace, Enter or punctuation gives nothing",
       join({press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "", alt),
             press(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "", alt),
             press(SDL_SCANCODE_COMMA, ',', ",", alt), press(SDL_SCANCODE_PERIOD, '.', ".", alt)}),
       {}},
      {"right Alt that types another character is AltGr",  // '@' on a German Q key
       press(SDL_SCANCODE_Q, 'q', "@", ralt), {"@"}},
      {"right Alt that types the key's own character is Alt",
       press(SDL_SCANCODE_X, 'x', "x", ralt), {ext(45)}},
      {"text after a swallowed key is typed again once the key is up",
       {down(SDL_SCANCODE_COMMA, ',', alt), up(SDL_SCANCODE_COMMA, ',', alt), text("k")},
       {"k"}},
      {"Alt + keypad gives the code on release of Alt", alt_number("65"), {"A"}},
      {"Alt + keypad codes 128 to 255", join({alt_number("130"), alt_number("255"), alt_number("128")}),
       {"\x82", "\xFF", "\x80"}},
      {"Alt + keypad without Num Lock and with right Alt",
       join({alt_number("66", KMOD_LALT, KMOD_NONE), alt_number("67", KMOD_RALT)}), {"B", "C"}},
      {"Alt + keypad keeps the low byte of a long number", alt_number("321"), {"A"}},
      {"Alt + keypad 253 and 0 give nothing", join({alt_number("253"), alt_number("0"), alt_number("256")}),
       {}},
      {"Alt alone gives nothing", {down(SDL_SCANCODE_LALT, SDLK_LALT, alt), up(SDL_SCANCODE_LALT, SDLK_LALT)},
       {}},
      {"another key while Alt is held spoils the number",
       {down(SDL_SCANCODE_LALT, SDLK_LALT, alt), down(SDL_SCANCODE_KP_6, SDLK_KP_6, alt),
        down(SDL_SCANCODE_B, 'b', alt), down(SDL_SCANCODE_KP_5, SDLK_KP_5, alt),
        up(SDL_SCANCODE_LALT, SDLK_LALT)},
       {ext(48), "\x05"}},
      {"a repeating keypad digit counts once",
       {down(SDL_SCANCODE_LALT, SDLK_LALT, alt), down(SDL_SCANCODE_KP_9, SDLK_KP_9, alt),
        {Event::repeat, SDL_SCANCODE_KP_9, SDLK_KP_9, alt}, up(SDL_SCANCODE_LALT, SDLK_LALT)},
       {"\x09"}},
  };
  for (const Case& c : cases) {
    // A new translator for each case keeps a swallowed key or an unfinished number from reaching
    // the next one.
    KeyTranslator translator;
    EXPECT_EQ(translate(translator, c.events), c.expected) << c.name;
  }
}

// The toggle comes back as the return value and never enters the key list. Alt is seen through the
// modifier alone, since no key-down for Alt itself is sent.
TEST(KeyTranslator, AltEnterTogglesFullScreenAndGivesNoKey) {
  KeyTranslator translator;
  std::vector<std::string> keys;
  SDL_Event event = to_sdl(down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  EXPECT_EQ(translator.translate(event, keys), KeyTranslator::Action::toggle_fullscreen);
  // The same event goes in again as a repeat: it must neither toggle nor fall through to an Enter
  // key.
  event.key.repeat = 1;
  EXPECT_EQ(translator.translate(event, keys), KeyTranslator::Action::none)
      << "holding the keys must not flicker between the two";
  EXPECT_EQ(translator.translate(to_sdl(down(SDL_SCANCODE_RETURN, SDLK_RETURN)), keys),
            KeyTranslator::Action::none);
  // This one check covers all three calls: only the Enter without Alt may have added a string.
  EXPECT_EQ(keys, std::vector<std::string>{"\r"});
}

// When the keyboard goes to another window, the release of Alt may never arrive here, so a number
// begun before must not be completed by a later one.
TEST(KeyTranslator, LosingTheKeyboardForgetsAHalfTypedAltNumber) {
  KeyTranslator translator;
  std::vector<std::string> keys;
  for (const Event& e : {down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
                         down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_LALT)}) {
    translator.translate(to_sdl(e), keys);
  }
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  // SDL reports focus as a subtype of its window event, so both fields have to be set.
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  translator.translate(focus, keys);
  // Were the 7 still remembered, this release would give "\x07".
  translator.translate(to_sdl(up(SDL_SCANCODE_LALT, SDLK_LALT)), keys);
  // The empty list also shows that the keypad 7 gave no cursor key while Alt was down, even
  // without Num Lock.
  EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace lexideck::console::window
