// The terminfo key capabilities and the rules for typed characters.
#include "console/terminal/key_table.hpp"

#include <array>

#include "charset/cp437.hpp"
#include "charset/transliteration.hpp"
#include "console/key_queue.hpp"

namespace lexideck::console::terminal {
namespace {

// Maps two kinds of terminal input to PC key strings. Named keys go through this table: the
// decoder matches the bytes sent to a row, and key_string asks the shared PC key code for that
// row's string. Typed characters skip the table: append_character_keys hands those below 0x80 to
// character_key_string and spells the others through typed_character_bytes. Nothing here keeps
// state between calls, and an empty string stands for input that gives no key.
constexpr std::array kRows{
    // Cursor keys; with Shift the PC gives the same strings.
    TerminalKeyRow{"kcuu1", PcKey::up, kPlain},
    TerminalKeyRow{"kcud1", PcKey::down, kPlain},
    TerminalKeyRow{"kcub1", PcKey::left, kPlain},
    TerminalKeyRow{"kcuf1", PcKey::right, kPlain},
    TerminalKeyRow{"khome", PcKey::home, kPlain},
    TerminalKeyRow{"kend", PcKey::end, kPlain},
    TerminalKeyRow{"kpp", PcKey::page_up, kPlain},
    TerminalKeyRow{"knp", PcKey::page_down, kPlain},
    TerminalKeyRow{"kich1", PcKey::insert, kPlain},
    TerminalKeyRow{"kdch1", PcKey::del, kPlain},
    TerminalKeyRow{"kri", PcKey::up, kShift},
    TerminalKeyRow{"kind", PcKey::down, kShift},
    TerminalKeyRow{"kLFT", PcKey::left, kShift},
    TerminalKeyRow{"kRIT", PcKey::right, kShift},
    TerminalKeyRow{"kHOM", PcKey::home, kShift},
    TerminalKeyRow{"kEND", PcKey::end, kShift},
    TerminalKeyRow{"kPRV", PcKey::page_up, kShift},
    TerminalKeyRow{"kNXT", PcKey::page_down, kShift},
    TerminalKeyRow{"kIC", PcKey::insert, kShift},
    TerminalKeyRow{"kDC", PcKey::del, kShift},
    TerminalKeyRow{"kLFT5", PcKey::left, kCtrl},
    TerminalKeyRow{"kRIT5", PcKey::right, kCtrl},
    TerminalKeyRow{"kEND5", PcKey::end, kCtrl},
    TerminalKeyRow{"kNXT5", PcKey::page_down, kCtrl},
    TerminalKeyRow{"kHOM5", PcKey::home, kCtrl},
    TerminalKeyRow{"kPRV5", PcKey::page_up, kCtrl},
    // The keypad in application mode.
    TerminalKeyRow{"ka1", PcKey::home, kPlain},
    TerminalKeyRow{"ka3", PcKey::page_up, kPlain},
    TerminalKeyRow{"kb2", PcKey::keypad_5, kPlain},
    TerminalKeyRow{"kc1", PcKey::end, kPlain},
    TerminalKeyRow{"kc3", PcKey::page_down, kPlain},
    TerminalKeyRow{"kent", PcKey::enter, kPlain},
    // Keys a terminal may send as a string of their own.
    TerminalKeyRow{"kbs", PcKey::backspace, kPlain},
    TerminalKeyRow{"kcbt", PcKey::tab, kShift},
    // Function keys.
    TerminalKeyRow{"kf1", PcKey::f1, kPlain},
    TerminalKeyRow{"kf2", PcKey::f2, kPlain},
    TerminalKeyRow{"kf3", PcKey::f3, kPlain},
    TerminalKeyRow{"kf4", PcKey::f4, kPlain},
    TerminalKeyRow{"kf5", PcKey::f5, kPlain},
    TerminalKeyRow{"kf6", PcKey::f6, kPlain},
    TerminalKeyRow{"kf7", PcKey::f7, kPlain},
    TerminalKeyRow{"kf8", PcKey::f8, kPlain},
    TerminalKeyRow{"kf9", PcKey::f9, kPlain},
    TerminalKeyRow{"kf10", PcKey::f10, kPlain},
    TerminalKeyRow{"kf11", PcKey::f11, kPlain},
    TerminalKeyRow{"kf12", PcKey::f12, kPlain},
    TerminalKeyRow{"kf13", PcKey::f1, kShift},
    TerminalKeyRow{"kf14", PcKey::f2, kShift},
    TerminalKeyRow{"kf15", PcKey::f3, kShift},
    TerminalKeyRow{"kf16", PcKey::f4, kShift},
    TerminalKeyRow{"kf17", PcKey::f5, kShift},
    TerminalKeyRow{"kf18", PcKey::f6, kShift},
    TerminalKeyRow{"kf19", PcKey::f7, kShift},
    TerminalKeyRow{"kf20", PcKey::f8, kShift},
    TerminalKeyRow{"kf21", PcKey::f9, kShift},
    TerminalKeyRow{"kf22", PcKey::f10, kShift},
    TerminalKeyRow{"kf25", PcKey::f1, kCtrl},
    TerminalKeyRow{"kf26", PcKey::f2, kCtrl},
    TerminalKeyRow{"kf27", PcKey::f3, kCtrl},
    TerminalKeyRow{"kf28", PcKey::f4, kCtrl},
    TerminalKeyRow{"kf29", PcKey::f5, kCtrl},
    TerminalKeyRow{"kf30", PcKey::f6, kCtrl},
    TerminalKeyRow{"kf31", PcKey::f7, kCtrl},
    TerminalKeyRow{"kf32", PcKey::f8, kCtrl},
    TerminalKeyRow{"kf33", PcKey::f9, kCtrl},
    TerminalKeyRow{"kf34", PcKey::f10, kCtrl},
    TerminalKeyRow{"kf49", PcKey::f1, kAlt},
    TerminalKeyRow{"kf50", PcKey::f2, kAlt},
    TerminalKeyRow{"kf51", PcKey::f3, kAlt},
    TerminalKeyRow{"kf52", PcKey::f4, kAlt},
    TerminalKeyRow{"kf53", PcKey::f5, kAlt},
    TerminalKeyRow{"kf54", PcKey::f6, kAlt},
    TerminalKeyRow{"kf55", PcKey::f7, kAlt},
    TerminalKeyRow{"kf56", PcKey::f8, kAlt},
    TerminalKeyRow{"kf57", PcKey::f9, kAlt},
    TerminalKeyRow{"kf58", PcKey::f10, kAlt},
};

// Control codes as decoded characters, hence char32_t like the switch argument below. kDelete is
// code 127, which the switch treats as Backspace; the Delete key itself comes through the kdch1
// row.
constexpr char32_t kBackspace = 8;
constexpr char32_t kTab = 9;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kCarriageReturn = 13;
constexpr char32_t kEscape = 27;
constexpr char32_t kDelete = 127;

}  // namespace

// The rows have static storage, so the span and pointers to its rows, such as those in
// KeySequences, stay valid for the whole run.
std::span<const TerminalKeyRow> terminal_key_table() { return kRows; }

// The capability name plays no part, so rows with equal key and modifiers, such as khome and ka1,
// give the same string.
std::string key_string(const TerminalKeyRow& row) { return pc_key_string(row.key, row.modifiers); }

// Codes with a key of their own leave in the switch, ahead of the range rule for Ctrl letters;
// without that order Tab, code 9, would come out as Ctrl-I.
std::string character_key_string(char32_t character, const charset::CodePage& page) {
  switch (character) {
    case 0:
      // Ctrl-2 (Ctrl-@, and Ctrl-Space in most terminals): on the PC the extended key 3.
      return extended_key(3);
    case kBackspace:
    case kDelete:
      return pc_key_string(PcKey::backspace);
    case kTab:
      return pc_key_string(PcKey::tab);
    // Kept apart from carriage return. If the terminal driver turns CR into NL on input (ICRNL),
    // plain Enter arrives here and reads as Ctrl-Enter.
    case kLineFeed:
      return pc_key_string(PcKey::enter, Modifiers{false, true, false});  // Ctrl-J, Ctrl-Enter
    case kCarriageReturn:
      return pc_key_string(PcKey::enter);
    case kEscape:
      return pc_key_string(PcKey::escape);
    default:
      break;
  }
  if (character < 32) {
    // Code 3 gives 'a' + 3 - 1 = 'c'. Codes 8, 9, 10 and 13 have already returned above.
    if (character <= 26) return ctrl_letter_key_string(static_cast<char>('a' + character - 1));
    return std::string(1, static_cast<char>(character));  // Ctrl with \ ] ^ _
  }
  const auto code = page.from_unicode(character);
  // A character the page lacks gives an empty string, not a substitute byte.
  if (!code) return {};
  return std::string(1, static_cast<char>(*code));
}

// One character may add several entries, one for each byte of its spelling: the oe ligature, on a
// page without it, adds o and then e.
void append_character_keys(char32_t character, std::vector<std::string>& keys,
                           const charset::CodePage& page) {
  if (character < 0x80) {
    // An empty string must not be appended: Step::key_at compares the size of keys before and
    // after this call to count dropped characters.
    if (std::string key = character_key_string(character, page); !key.empty()) {
      keys.push_back(std::move(key));
    }
    return;
  }
  // As import writes it, so that what is typed matches what import stored: a letter the page
  // lacks as the plain letters it is spelled with. One with no plain spelling is not typed.
  for (const char byte : typed_character_bytes(character, page)) keys.emplace_back(1, byte);
}

}  // namespace lexideck::console::terminal
