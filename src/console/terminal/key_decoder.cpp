// Esc, Alt combinations, terminfo's key strings and stray escape sequences, by arrival time.
#include "console/terminal/key_decoder.hpp"

#include <algorithm>

namespace lexideck::console::terminal {
namespace {

constexpr char kEscape = 27;
constexpr char kControlSequenceIntroducer = '[';
constexpr char kSingleShiftThree = 'O';
// The most bytes one key is looked for in: longer than any key's string or real control sequence,
// and it keeps a large paste from being looked at over and over.
constexpr std::size_t kLongestKey = 64;

// Decoding one key from the front of `bytes`, which belong together; `can_grow` when more bytes
// may still join them. Gives the bytes used (0: wait for more) and appends the key, if any.
class Step {
 public:
  Step(const KeySequences& sequences, const TypedCharacters& characters,
       const charset::CodePage& page, std::string_view bytes, bool can_grow,
       std::vector<std::string>& keys, std::size_t& dropped)
      : sequences_(sequences),
        characters_(characters),
        page_(page),
        bytes_(bytes),
        can_grow_(can_grow),
        keys_(keys),
        dropped_(dropped) {}

  std::size_t key() { return key_at(0); }

 private:
  std::size_t key_at(std::size_t at) {
    const std::string_view rest = bytes_.substr(at);
    std::size_t matched = 0;
    const TerminalKeyRow* row = nullptr;
    bool longer_possible = false;
    for (const auto& [sent, sent_row] : sequences_) {
      if (rest.starts_with(sent)) {
        if (sent.size() > matched) {
          matched = sent.size();
          row = sent_row;
        }
      } else if (sent.size() > rest.size() && std::string_view(sent).starts_with(rest)) {
        longer_possible = true;
      }
    }
    if (longer_possible && can_grow_) return 0;
    if (row != nullptr) {
      if (at == 0) push(key_string(*row));
      return at + matched;  // after an Esc: Alt with a cursor or function key, no PC form
    }
    if (rest[0] == kEscape) {
      if (at > 0) return escape_sequence(at);  // Alt with Esc: no PC form
      return escape(at);
    }
    char32_t character = 0;
    const std::size_t used = characters_.take(rest, character);
    if (used == 0) {
      if (can_grow_) return 0;
      if (at == 0) ++dropped_;  // half a character that never got its rest
      return at + 1;
    }
    if (at == 0) {
      const std::size_t before = keys_.size();
      append_character_keys(character, keys_, page_);
      if (keys_.size() == before) ++dropped_;
    } else if (character < 0x80) {
      push(alt_character_key_string(static_cast<char>(character)));
    }  // Alt with a character outside ASCII: no PC form
    return at + used;
  }

  // Esc at `at`, and whatever belongs to it.
  std::size_t escape(std::size_t at) {
    if (at + 1 == bytes_.size()) {
      if (can_grow_) return 0;
      push(character_key_string(U'\x1b'));
      return at + 1;
    }
    const char second = bytes_[at + 1];
    if (second == kControlSequenceIntroducer) return control_sequence(at + 2);
    if (second == kSingleShiftThree) {
      // Alone it is Alt-O; with a byte after it, a key no terminfo entry names.
      if (at + 2 < bytes_.size()) return at + 3;
      if (can_grow_) return 0;
      push(alt_character_key_string('O'));
      return at + 2;
    }
    return key_at(at + 1);
  }

  // An escape sequence inside Alt with Esc: taken whole, nothing pushed.
  std::size_t escape_sequence(std::size_t at) {
    std::vector<std::string> ignored;
    std::size_t ignored_drops = 0;
    Step inner(sequences_, characters_, page_, bytes_.substr(at), can_grow_, ignored,
               ignored_drops);
    const std::size_t used = inner.key();
    return used == 0 ? 0 : at + used;
  }

  // The rest of a control sequence: parameter and intermediate bytes up to a final byte. Stops
  // before anything else.
  std::size_t control_sequence(std::size_t at) {
    for (; at < bytes_.size(); ++at) {
      const auto c = static_cast<unsigned char>(bytes_[at]);
      if (c >= 0x40 && c <= 0x7E) return at + 1;  // final byte
      if (c < 0x20 || c > 0x3F) return at;         // not part of a sequence after all
    }
    return can_grow_ ? 0 : at;
  }

  void push(std::string key) {
    if (!key.empty()) keys_.push_back(std::move(key));
  }

  const KeySequences& sequences_;
  const TypedCharacters& characters_;
  const charset::CodePage& page_;
  std::string_view bytes_;
  bool can_grow_;
  std::vector<std::string>& keys_;
  std::size_t& dropped_;
};

}  // namespace

KeyDecoder::KeyDecoder(KeySequences sequences, TypedCharacters characters,
                       std::chrono::milliseconds escape_delay)
    : sequences_(std::move(sequences)), characters_(characters), escape_delay_(escape_delay) {
  // Empty strings would match everywhere.
  std::erase_if(sequences_, [](const auto& entry) { return entry.first.empty(); });
}

void KeyDecoder::feed(std::string_view bytes, TimePoint arrived) {
  bytes_.append(bytes);
  arrived_.insert(arrived_.end(), bytes.size(), arrived);
}

std::size_t KeyDecoder::run_end(std::size_t at) const {
  const std::size_t last = std::min(bytes_.size(), at + kLongestKey);
  std::size_t end = at + 1;
  while (end < last && arrived_[end] - arrived_[end - 1] <= escape_delay_) ++end;
  return end;
}

std::size_t KeyDecoder::decode_at(std::size_t at, TimePoint now, std::vector<std::string>& keys,
                                  std::size_t& dropped) const {
  const std::size_t end = run_end(at);
  const bool can_grow = end == bytes_.size() && now - arrived_[end - 1] < escape_delay_;
  Step step(sequences_, characters_, *page_, std::string_view(bytes_).substr(at, end - at), can_grow,
            keys, dropped);
  return step.key();
}

std::size_t KeyDecoder::take_keys(TimePoint now, std::vector<std::string>& keys) {
  std::size_t at = 0;
  std::size_t dropped = 0;
  while (at < bytes_.size()) {
    const std::size_t used = decode_at(at, now, keys, dropped);
    if (used == 0) break;
    at += used;
  }
  bytes_.erase(0, at);
  arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<std::ptrdiff_t>(at));
  return dropped;
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::decision_due() const {
  if (bytes_.empty()) return std::nullopt;
  return arrived_.back() + escape_delay_;
}

void KeyDecoder::clear() {
  bytes_.clear();
  arrived_.clear();
}

}  // namespace lexideck::console::terminal
