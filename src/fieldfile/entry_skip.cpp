// The in-block entry pass, written once over the operations of stop_kernels.hpp and compiled once
// per way of classifying bytes, each for its processor, chosen by the caller's scan path. The
// portable way passes an entry at a time, a byte at a time through the class table.
#include "fieldfile/entry_skip.hpp"

#include <cstring>

#include "fieldfile/lookup_scan.hpp"
#include "fieldfile/stop_kernels.hpp"

namespace lexideck::fieldfile {
namespace {

// One mask kept per class set, as consecutive short fields share a window.
struct MaskCache {
  std::size_t window = ~std::size_t{0};
  std::uint64_t bits = 0;
};

// The first index at or after `p` holding a byte of the set, or an index >= size when there is
// none in the block (bytes past the data may be anything, so a hit there means nothing).
template <typename Kernel, ClassSet kSet>
[[gnu::always_inline]] inline std::size_t next_stop(const unsigned char* block, std::size_t size,
                                                    std::size_t p, MaskCache& cache) {
  if constexpr (!Kernel::kWindows) {
    // Four bytes a turn, so that the bound is looked at once for four of the table.
    for (; p + 4 <= size; p += 4) {
      if (is_in(block[p], kSet)) return p;
      if (is_in(block[p + 1], kSet)) return p + 1;
      if (is_in(block[p + 2], kSet)) return p + 2;
      if (is_in(block[p + 3], kSet)) return p + 3;
    }
    while (p < size && !is_in(block[p], kSet)) ++p;
    return p;
  }
  std::size_t window = p & ~(kWindowSize - 1);
  if (window != cache.window) {
    cache.bits = kernels::mask_of<Kernel, kSet>(block + window);
    cache.window = window;
  }
  const std::uint64_t bits = cache.bits >> (p - window);
  if (bits != 0) return p + static_cast<std::size_t>(__builtin_ctzll(bits));
  for (;;) {
    window += kWindowSize;
    if (window >= size) return size;
    cache.bits = kernels::mask_of<Kernel, kSet>(block + window);
    cache.window = window;
    if (cache.bits != 0) return window + static_cast<std::size_t>(__builtin_ctzll(cache.bits));
  }
}

struct Field {
  std::size_t begin = 0;  // the value, as far as the match rule needs it
  std::size_t end = 0;
  std::size_t next = 0;   // where the next field begins
  bool line_end = false;  // ended by CR LF
};

template <typename Kernel>
[[gnu::always_inline]] inline bool take_field(const unsigned char* block, std::size_t size,
                                              std::size_t p, MaskCache& unquoted,
                                              MaskCache& quoted, Field& field) {
  const unsigned char first = block[p];
  std::size_t after;  // the byte after the value (and its closing quote)
  if (first == '"') {
    const std::size_t close = next_stop<Kernel, kQuotedStops>(block, size, p + 1, quoted);
    if (close >= size || block[close] != '"' || close - (p + 1) > kMaxFieldLength) return false;
    field.begin = p + 1;
    field.end = close;
    after = close + 1;
    if (after >= size) return false;
  } else {
    if (is_in(first, kNotPlainFirst)) return false;
    after = next_stop<Kernel, kUnquotedStops>(block, size, p, unquoted);
    if (after >= size || after - p > kMaxFieldLength) return false;
    field.begin = p;
    field.end = after;
  }
  const unsigned char separator = block[after];
  if (separator == ',') {
    field.next = after + 1;
    field.line_end = false;
    return true;
  }
  if (separator == '\r' && after + 1 < size && block[after + 1] == '\n') {
    field.next = after + 2;
    field.line_end = true;
    return true;
  }
  return false;
}

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// Used by the pass over whole windows, which a build without vector ways never makes.
[[maybe_unused]] std::uint64_t bits_below(std::size_t n) {
  return n >= 64 ? kAll : (std::uint64_t{1} << n) - 1;
}
[[maybe_unused]] std::size_t highest_bit(std::uint64_t bits) {
  return 63 - static_cast<std::size_t>(__builtin_clzll(bits));
}
[[maybe_unused]] std::uint64_t count(std::uint64_t bits) {
  return static_cast<std::uint64_t>(__builtin_popcountll(bits));
}
// All ones when the top bit is set.
[[maybe_unused]] std::uint64_t top_spread(std::uint64_t bits) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(bits) >> 63);
}

// Where a pass stopped, and what it had passed by then.
struct BulkStop {
  std::size_t entry_start = 0;   // the entry the caller goes on with
  std::uint64_t fields = 0;      // fields passed before it (twice its entries)
  std::uint64_t line_ends = 0;
  std::size_t after_last_line_end = 0;
  std::size_t resume = 0;        // past the window that stopped the pass
};

// `kept` when `bits` is 0, else `value`, without a branch: whether a window has word starts or
// field ends is as good as random in long entries, and a compiler left to itself branches.
// `value` and `kept` keep their own type: a mask of 64 bits must never pass through a
// `std::size_t`, which is 32 bits wide in the web page's build and in any 32-bit one.
template <typename T>
[[gnu::always_inline]] inline T unless_none(std::uint64_t bits, T value, T kept) {
#if defined(__x86_64__)
  static_assert(sizeof(T) == sizeof(std::uint64_t));
  __asm__("test %[bits], %[bits]\n\tcmovnz %[value], %[kept]"
          : [kept] "+r"(kept)
          : [bits] "r"(bits), [value] "r"(value)
          : "cc");
  return kept;
#else
  return bits != 0 ? value : kept;
#endif
}

// The pass over whole windows. Within one window the field ends (commas, and the LF of each
// CR LF) come as one mask: a carry-less prefix sum of it tells word starts from meaning starts,
// and quotes pair up the same way. A window stops the pass at the first byte the masks cannot
// vouch for: NUL, Ctrl-Z, a CR and LF not paired, a line end or a quote that does not open or
// close a field, a field that grows too long, the last window of the block, and a word that may
// begin with the prefix (its first two bytes, or a blank, tab or quote first). The pass then
// returns the last word start before that byte.
//
// Only what that answer needs goes from window to window, without branches: the parities, the
// totals, the last window with word starts and the last with a field end. Between the last word start
// and the stop lie at most its word's end and its meaning's, so the counts before it follow from
// the totals and those one or two bytes, looked at once when the pass stops, and so does the last
// line feed before it.
// The masks of one window that the pass needs, a bit per byte, from the window's bytes and the
// one after them.
struct WindowMasks {
  std::uint64_t ends = 0;        // commas and line feeds: field ends unless inside quotes
  std::uint64_t line_feeds = 0;
  std::uint64_t carriage_returns = 0;
  std::uint64_t quotes = 0;
  std::uint64_t stray = 0;       // NUL and Ctrl-Z
  std::uint64_t may_begin = 0;   // a matching word's first byte (and second), a blank, tab, quote
};

// The prefix's first two bytes, once for the whole pass.
template <typename Ops>
struct Wanted {
  unsigned char first;
  unsigned char second;
};

template <typename Ops, bool kOneByte>
[[gnu::always_inline]] inline WindowMasks window_masks(const unsigned char* at,
                                                       const Wanted<Ops>& wanted) {
  using kernels::in;
  const typename Ops::Bytes v = Ops::load(at);
  const typename Ops::Lanes line_feeds = in<Ops, kLineFeed>(v);
  typename Ops::Lanes begins = Ops::eq(v, wanted.first);
  if (!kOneByte) begins = Ops::both(begins, Ops::eq(Ops::load(at + 1), wanted.second));
  WindowMasks masks;
  masks.line_feeds = Ops::bits(line_feeds);
  masks.ends = Ops::bits(Ops::any(line_feeds, in<Ops, kComma>(v)));
  masks.carriage_returns = Ops::bits(in<Ops, kCarriageReturn>(v));
  masks.quotes = Ops::bits(in<Ops, kQuote>(v));
  masks.stray = Ops::bits(in<Ops, kNul | kCtrlZ>(v));
  // The quotes among kOddWordFirst are taken from their own mask.
  masks.may_begin = Ops::bits(Ops::any(begins, in<Ops, kOddWordFirst & ~kQuote>(v)));
  return masks;
}

// The pass over whole windows. Within one window the field ends (commas, and the LF of each
// CR LF) come as one mask: a carry-less prefix sum of it tells word starts from meaning starts,
// and quotes pair up the same way. A window stops the pass at the first byte the masks cannot
// vouch for: NUL, Ctrl-Z, a CR and LF not paired, a line end or a quote that does not open or
// close a field, a field that grows too long, the last window of the block, and a word that may
// begin with the prefix (its first two bytes, or a blank, tab or quote first). The pass then
// returns the last word start before that byte.
//
// Only what that answer needs goes from window to window, without branches: the parities, the
// totals, the last window with word starts and the last with a field end. Between the last word
// start and the stop lie at most its word's end and its meaning's, so the counts before it follow
// from the totals and those one or two bytes, looked at once when the pass stops, and so does the
// last line feed before it.

template <typename Kernel, bool kOneByte>
[[gnu::always_inline]] inline BulkStop bulk_pass(const unsigned char* block, std::size_t pos,
                                                 std::size_t size, const Wanted<Kernel>& wanted) {
  // 510 windows without a field end: a field may be over the length limit.
  constexpr std::size_t kMostWindowsWithoutEnd = kMaxFieldLength / kWindowSize - 1;

  const std::size_t first_window = pos & ~(kWindowSize - 1);
  const std::uint64_t low = ~bits_below(pos - first_window);  // bytes before `pos` are not ours
  const std::uint64_t begin = std::uint64_t{1} << (pos - first_window);
  std::uint64_t inside_quotes = 0;  // all ones inside quotes at the window's start
  std::uint64_t odd_field = 0;      // all ones inside a meaning at the window's start
  std::uint64_t carried_end = 0;    // bit 0: the byte before the window ended a field
  std::uint64_t carried_cr = 0;     // bit 0: the byte before the window was a CR
  std::uint64_t fields = 0;         // field ends before the window
  std::uint64_t line_ends = 0;
  std::size_t word_window = first_window;  // the last window with word starts, and those
  std::uint64_t word_starts = begin;
  std::size_t end_window = first_window - kWindowSize;  // the last window with a field end

  // The answer when the pass stops, given what lies in the stopping window up to and with the
  // stop (`upto`, none when the pass ran out of windows) and how many field ends after the last
  // word start were not followed by a field start the pass saw.
  const auto answer = [&](std::size_t window, std::uint64_t upto, std::uint64_t ends,
                          std::uint64_t words_here, std::uint64_t line_feeds,
                          std::uint64_t unseen, std::size_t looked, std::size_t resume) {
    BulkStop stop;
    stop.resume = resume;
    const std::uint64_t before = upto >> 1;
    const std::uint64_t ends_before = fields + count(ends & before);
    stop.line_ends = line_ends + count(line_feeds & before);
    const std::uint64_t here = words_here & upto;
    stop.entry_start =
        here != 0 ? window + highest_bit(here) : word_window + highest_bit(word_starts);
    // Field ends after the word start: its word's end when the stop is in the meaning (an
    // unquoted word, as a quote first stops the pass), and the meaning's end when the pass ran
    // out of windows right after it.
    const std::uint64_t after = (ends_before & 1) + unseen;
    stop.fields = ends_before - after;
    if (after != 0) {
      MaskCache cache;
      const std::size_t word_end =
          next_stop<Kernel, kComma | kLineFeed>(block, size, stop.entry_start, cache);
      stop.line_ends -= (block[word_end] == '\n' ? 1 : 0) +
                        (after == 2 && block[looked - 1] == '\n' ? 1 : 0);
    }
    if (stop.line_ends != 0) {
      // Every LF from `pos` to the stop is the LF of a CR LF, else the pass would have stopped.
      const auto* last = static_cast<const unsigned char*>(
          memrchr(block + pos, '\n', stop.entry_start - pos));
      stop.after_last_line_end = static_cast<std::size_t>(last - block) + 1;
    }
    return stop;
  };

  std::size_t window = first_window;
  // One window; true when it stops the pass, with `stop` set.
  const auto step = [&]<bool kFirst>(BulkStop& stop) {
    WindowMasks masks = window_masks<Kernel, kOneByte>(block + window, wanted);
    if (kFirst) {
      masks.ends &= low;
      masks.line_feeds &= low;
      masks.carriage_returns &= low;
      masks.quotes &= low;
      masks.stray &= low;
      masks.may_begin &= low;
    }
    const std::uint64_t after_cr = (masks.carriage_returns << 1) | carried_cr;
    // Most windows hold no quote and begin outside quotes: their field ends are their commas and
    // line feeds, and no quote can be wrong. The others take the quotes' prefix sum.
    std::uint64_t inside = 0;
    std::uint64_t ends = masks.ends;
    std::uint64_t quote_problem = 0;
    if ((masks.quotes | inside_quotes) != 0) {
      inside = Kernel::prefix_xor(masks.quotes) ^ inside_quotes;
      ends = masks.ends & ~inside;
      // A closing quote must be followed by a comma or a CR: the byte after the window counts.
      const std::uint64_t separators = (masks.ends & ~masks.line_feeds) | masks.carriage_returns;
      const std::uint64_t separator_next =
          (separators >> 1) |
          (std::uint64_t{is_in(block[window + kWindowSize], kComma | kCarriageReturn)} << 63);
      const std::uint64_t field_starts = (ends << 1) | carried_end | (kFirst ? begin : 0);
      // A line end inside quotes shows in its LF (a CR without one is broken already), an
      // opening quote must begin a field and a closing one be followed by a separator.
      quote_problem = (masks.line_feeds & inside) | (masks.quotes & inside & ~field_starts) |
                      (masks.quotes & ~inside & ~separator_next);
    }
    const std::uint64_t own_parity = Kernel::prefix_xor(ends);
    const std::uint64_t starts = (ends << 1) | carried_end | (kFirst ? begin : 0);
    const std::uint64_t ends_parity = own_parity ^ odd_field;
    // A field start is a word's when an even number of fields end before it.
    const std::uint64_t words_here = starts & ~((ends_parity << 1) | (odd_field & 1));
    const std::uint64_t problem = masks.stray | (masks.line_feeds ^ after_cr) | quote_problem |
                                  (words_here & (masks.may_begin | masks.quotes));
    if (problem != 0) {
      const auto at = static_cast<std::size_t>(__builtin_ctzll(problem));
      stop = answer(window, bits_below(at + 1), ends, words_here, masks.line_feeds, 0, 0,
                    window + kWindowSize);
      return true;
    }
    fields += count(ends);
    line_ends += count(masks.line_feeds);
    word_window = unless_none(words_here, window, word_window);
    word_starts = unless_none(words_here, words_here, word_starts);
    end_window = unless_none(ends, window, end_window);
    inside_quotes = top_spread(inside);
    odd_field = top_spread(ends_parity);
    carried_end = ends >> 63;
    carried_cr = masks.carriage_returns >> 63;
    return false;
  };

  BulkStop stop;
  std::size_t resume = size;  // the last window, partly filled, is left to the entry scan
  std::size_t looked = first_window;
  if (window + kWindowSize <= size) {
    if (step.template operator()<true>(stop)) return stop;
    for (;;) {
      looked = window + kWindowSize;
      if (window - end_window > kMostWindowsWithoutEnd * kWindowSize) {
        resume = looked;
        break;
      }
      window += kWindowSize;
      if (window + kWindowSize > size) break;
      if (step.template operator()<false>(stop)) return stop;
    }
  }
  const std::uint64_t unseen = carried_end != 0 && (fields & 1) == 0 ? 2 : 0;
  return answer(window, 0, 0, 0, 0, unseen, looked, resume);
}

template <typename Kernel>
[[gnu::always_inline]] inline EntrySkip skip_with(const unsigned char* block, std::size_t pos,
                                                  std::size_t size, std::string_view prefix) {
  EntrySkip skip;
  skip.end = pos;
  // An empty prefix matches the first entry.
  if (prefix.empty()) return skip;
  const Wanted<Kernel> wanted{static_cast<unsigned char>(prefix[0]),
                              static_cast<unsigned char>(prefix.size() > 1 ? prefix[1] : 0)};
  MaskCache unquoted;
  MaskCache quoted;
  Field word;
  Field meaning;
  for (;;) {
    BulkStop bulk;
    if constexpr (Kernel::kWindows) {
      bulk = prefix.size() == 1 ? bulk_pass<Kernel, true>(block, skip.end, size, wanted)
                                : bulk_pass<Kernel, false>(block, skip.end, size, wanted);
    } else {
      bulk.entry_start = skip.end;
      bulk.resume = size;
    }
    skip.entries += bulk.fields / 2;
    skip.end = bulk.entry_start;
    if (bulk.line_ends != 0) {
      skip.line_ends += bulk.line_ends;
      skip.after_last_line_end = bulk.after_last_line_end;
    }
    // Entries one at a time past what stopped the pass.
    while (skip.end < bulk.resume) {
      if (!take_field<Kernel>(block, size, skip.end, unquoted, quoted, word)) return skip;
      if (may_match(block + word.begin, word.end - word.begin, prefix)) return skip;
      if (word.next >= size) return skip;
      if (!take_field<Kernel>(block, size, word.next, unquoted, quoted, meaning)) return skip;
      ++skip.entries;
      skip.end = meaning.next;
      if (word.line_end) {
        ++skip.line_ends;
        skip.after_last_line_end = word.next;
      }
      if (meaning.line_end) {
        ++skip.line_ends;
        skip.after_last_line_end = meaning.next;
      }
    }
    if (skip.end >= size) return skip;
  }
}

EntrySkip skip_portable(const unsigned char* block, std::size_t pos, std::size_t size,
                        std::string_view prefix) {
  return skip_with<kernels::Portable>(block, pos, size, prefix);
}

#if LEXIDECK_X86
[[gnu::flatten]] LEXIDECK_TARGET_SSE2 EntrySkip skip_sse2(const unsigned char* block, std::size_t pos,
                                         std::size_t size, std::string_view prefix) {
  return skip_with<kernels::Sse2>(block, pos, size, prefix);
}

[[gnu::flatten]] LEXIDECK_TARGET_AVX2 EntrySkip skip_avx2(const unsigned char* block, std::size_t pos,
                                         std::size_t size, std::string_view prefix) {
  return skip_with<kernels::Avx2>(block, pos, size, prefix);
}

[[gnu::flatten]] LEXIDECK_TARGET_AVX512 EntrySkip skip_avx512(const unsigned char* block, std::size_t pos,
                                             std::size_t size, std::string_view prefix) {
  return skip_with<kernels::Avx512>(block, pos, size, prefix);
}
#endif

}  // namespace

EntrySkip skip_entries(const unsigned char* block, std::size_t pos, std::size_t size,
                       std::string_view prefix, ScanPath path) {
  switch (runnable_scan_path(path)) {
#if LEXIDECK_X86
    case ScanPath::avx512:
      return skip_avx512(block, pos, size, prefix);
    case ScanPath::avx2:
      return skip_avx2(block, pos, size, prefix);
    case ScanPath::sse2:
      return skip_sse2(block, pos, size, prefix);
#endif
    default:
      return skip_portable(block, pos, size, prefix);
  }
}

}  // namespace lexideck::fieldfile
