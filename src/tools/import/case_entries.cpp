// The forms a word is typed in, and the added entries: gathered, the nearest word's kept for
// each typable key, and merged into the sorted entries.
#include "tools/import/case_entries.hpp"

#include <algorithm>
#include <ostream>
#include <tuple>

#include "charset/letters.hpp"
#include "tools/check/hidden.hpp"
#include "tools/check/problems.hpp"

namespace lexideck::tools {
namespace {

// `word` with its letters lowered, made plain, or both.
TypedForm fold(std::string_view word, bool lower, bool plain, const charset::CodePage* page) {
  const charset::CodePage& letters = page != nullptr ? *page : charset::default_code_page();
  TypedForm form;
  form.lower = lower;
  form.plain = plain;
  form.word.reserve(word.size());
  for (const char c : word) {
    const std::string_view spelled = plain ? letters.plain_letter(static_cast<unsigned char>(c)) : std::string_view{};
    const std::size_t at = form.word.size();
    if (spelled.empty()) {
      form.word += c;
    } else {
      form.word += spelled;
    }
    bool changed = !spelled.empty();
    if (lower) {
      for (std::size_t i = at; i < form.word.size(); ++i) {
        const char l =
            static_cast<char>(letters.lower(static_cast<unsigned char>(form.word[i])));
        changed = changed || l != form.word[i];
        form.word[i] = l;
      }
    }
    form.changed += changed;
  }
  return form;
}

// An added entry in the making: the typable key of its word (in the plan's text), how the word
// is made from the real entry's, and that entry. The word itself is made again when it is
// written, so that the plan holds no more than 29 bytes of it.
struct Candidate {
  std::size_t offset;
  std::size_t entry;
  std::uint32_t changed;
  std::uint8_t key_length;
  bool lower;
  bool plain;
};
static_assert(kTypedWordLimit <= 255, "a key's length must fit its byte");

}  // namespace

std::vector<TypedForm> typed_forms(std::string_view word, const CaseOptions& options) {
  std::vector<TypedForm> forms;
  const auto add = [&](TypedForm form) {
    if (form.word == word) return;
    // A form met before came with fewer changes or without plain letters: the nearer stays.
    for (const TypedForm& known : forms) {
      if (known.word == form.word) return;
    }
    forms.push_back(std::move(form));
  };
  if (options.lower_case) add(fold(word, true, false, options.page));
  if (options.plain_letters) {
    add(fold(word, false, true, options.page));
    if (options.lower_case) add(fold(word, true, true, options.page));
  }
  return forms;
}

void with_case_entries(std::size_t count, const std::function<std::string_view(std::size_t)>& word_of,
                       const CaseOptions& options, CaseCounts& counts,
                       const std::function<void(std::size_t entry,
                                                std::optional<std::string_view> added_word)>& emit) {
  if (!options.any()) {
    for (std::size_t i = 0; i < count; ++i) emit(i, std::nullopt);
    return;
  }
  std::string keys;  // the typable keys of the candidates, one after the other
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < count; ++i) {
    for (const TypedForm& form : typed_forms(word_of(i), options)) {
      const std::string_view key = typable_key(form.word);
      // A word that holds an Esc or a carriage return where it can be typed is never typed
      // whole, and an entry for it could come after one that begins with its key.
      if (key.size() < std::min(form.word.size(), kTypedWordLimit)) continue;
      candidates.push_back({keys.size(), i, form.changed, static_cast<std::uint8_t>(key.size()),
                            form.lower, form.plain});
      keys += key;
    }
  }
  const auto key = [&keys](const Candidate& c) {
    return std::string_view(keys).substr(c.offset, c.key_length);
  };
  std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
    return std::tuple(key(a), a.plain, a.changed, a.entry) <
           std::tuple(key(b), b.plain, b.changed, b.entry);
  });
  // The nearest candidate of each key is kept unless an entry of the dictionary has the key.
  // Words in byte order have their typable keys in byte order too (a key is its word cut at the
  // same place in both, or the two differ before the cut), so the dictionary's keys are walked
  // alongside.
  std::size_t kept = 0;
  std::size_t real = 0;
  std::string_view real_key = count > 0 ? typable_key(word_of(0)) : std::string_view{};
  for (const Candidate& candidate : candidates) {
    const std::string_view candidate_key = key(candidate);
    if (kept > 0 && key(candidates[kept - 1]) == candidate_key) continue;
    while (real < count && real_key < candidate_key) {
      if (++real < count) real_key = typable_key(word_of(real));
    }
    if (real < count && real_key == candidate_key) continue;
    candidates[kept++] = candidate;
  }
  candidates.resize(kept);
  candidates.shrink_to_fit();

  // Their keys are their words' first 29 characters or the whole words, and no two are the same,
  // so in key order the words are in byte order too, and go between the dictionary's.
  std::size_t next = 0;
  std::string added_word;
  const auto make_next = [&] {
    if (next < candidates.size()) {
      const Candidate& c = candidates[next];
      added_word = fold(word_of(c.entry), c.lower, c.plain, options.page).word;
    }
  };
  make_next();
  const auto emit_added_before = [&](std::optional<std::string_view> real_word) {
    for (; next < candidates.size() && (!real_word || added_word < *real_word); make_next()) {
      const Candidate& added = candidates[next++];
      ++(added.plain ? counts.plain_letters : counts.lower_case);
      emit(added.entry, added_word);
    }
  };
  for (std::size_t i = 0; i < count; ++i) {
    emit_added_before(word_of(i));
    emit(i, std::nullopt);
  }
  emit_added_before(std::nullopt);
}

void copy_meaning_for_case_entry(std::string_view /*real_word*/, std::string_view real_meaning,
                                 std::string& added_meaning) {
  added_meaning.assign(real_meaning);
}

void report_case_entries(std::ostream& out, const CaseCounts& counts) {
  if (counts.lower_case > 0) {
    out << "  added " << count_of(counts.lower_case, "lower-case entry", "lower-case entries")
        << ", so that a word typed in small letters finds the one written with capitals\n";
  }
  if (counts.plain_letters > 0) {
    out << "  added " << count_of(counts.plain_letters, "plain-letter entry", "plain-letter entries")
        << ", so that a word typed without accents finds the one written with them\n";
  }
}

}  // namespace lexideck::tools
