// The in-block entry scan, one copy per way of classifying bytes, each compiled for its
// processor and chosen by the caller's scan path.
#include "fieldfile/entry_skip.hpp"

#include <cstring>

#include "fieldfile/field_reader.hpp"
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
  std::size_t window = p & ~(kWindowSize - 1);
  if (window != cache.window) {
    cache.bits = Kernel::template mask<kSet>(block + window);
    cache.window = window;
  }
  const std::uint64_t bits = cache.bits >> (p - window);
  if (bits != 0) return p + static_cast<std::size_t>(__builtin_ctzll(bits));
  for (;;) {
    window += kWindowSize;
    if (window >= size) return size;
    cache.bits = Kernel::template mask<kSet>(block + window);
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

// Whether the word seen in place may begin with the prefix. Trailing blanks of an unquoted word
// are not part of it, so a prefix met in them is a "may" the reader settles.
inline bool may_match(const unsigned char* block, const Field& word, std::string_view prefix) {
  if (word.end - word.begin < prefix.size()) return false;
  return prefix.empty() || (block[word.begin] == static_cast<unsigned char>(prefix[0]) &&
                            std::memcmp(block + word.begin, prefix.data(), prefix.size()) == 0);
}

constexpr std::uint64_t kAll = ~std::uint64_t{0};

std::uint64_t bits_below(std::size_t n) { return n >= 64 ? kAll : (std::uint64_t{1} << n) - 1; }
std::size_t highest_bit(std::uint64_t bits) { return 63 - static_cast<std::size_t>(__builtin_clzll(bits)); }

// Where a pass stopped, and what it had passed by then.
struct BulkStop {
  std::size_t entry_start = 0;   // the entry the caller goes on with
  std::uint64_t fields = 0;      // fields passed before it (twice its entries)
  std::uint64_t line_ends = 0;
  std::size_t after_last_line_end = 0;
  std::size_t resume = 0;        // past the window that stopped the pass
};

// A window of a pass that held field starts, kept as it was, so that the entry to go on from is
// worked out only when the pass stops.
struct Snapshot {
  std::size_t window = 0;
  std::uint64_t starts = 0;       // those that may count: up to the stop in the last window
  std::uint64_t ends = 0;
  std::uint64_t line_feeds = 0;
  std::uint64_t odd_field = 0;    // all ones inside a meaning at the window's start
  std::uint64_t fields = 0;       // before the window
  std::uint64_t line_ends = 0;
  std::size_t last_line_feed_window = 0;  // the line feeds before the window: the last window
  std::uint64_t last_line_feeds = 0;      // that had any, and those
};

// The last word start of the snapshot's window, if any, as where the pass stops.
template <typename Kernel>
[[gnu::always_inline]] inline bool stop_in(const Snapshot& at, std::size_t resume,
                                           BulkStop& stop) {
  const std::uint64_t parity = (Kernel::prefix_xor(at.ends) << 1) ^ at.odd_field;
  const std::uint64_t word_starts = at.starts & ~parity;
  if (word_starts == 0) return false;
  const std::size_t bit = highest_bit(word_starts);
  const std::uint64_t passed = bits_below(bit);
  stop.resume = resume;
  stop.entry_start = at.window + bit;
  stop.fields = at.fields + static_cast<std::uint64_t>(__builtin_popcountll(at.ends & passed));
  const std::uint64_t line_feeds = at.line_feeds & passed;
  stop.line_ends = at.line_ends + static_cast<std::uint64_t>(__builtin_popcountll(line_feeds));
  if (line_feeds != 0) {
    stop.after_last_line_end = at.window + highest_bit(line_feeds) + 1;
  } else if (at.last_line_feeds != 0) {
    stop.after_last_line_end = at.last_line_feed_window + highest_bit(at.last_line_feeds) + 1;
  }
  return true;
}

// The pass over whole windows. Within one window the field ends (commas, and the LF of each
// CR LF) come as one mask: their count keeps the parity of fields (word or meaning), a
// carry-less prefix sum of it tells word starts from meaning starts, and quotes pair up the same
// way. A window stops the pass at the first byte the masks cannot vouch for: NUL, Ctrl-Z, a CR
// and LF not paired, a line end or a quote that does not open or close a field, a field that
// grows too long, the last window of the block, and a word that may begin with the prefix (its
// first two bytes, or a blank, tab or quote first). The pass then returns the last word start
// before that byte. The last word start lies in the stopping window or in one of the two windows
// with field starts before it, as every meaning start follows its word's start.
template <typename Kernel>
[[gnu::always_inline]] inline BulkStop bulk_pass(const unsigned char* block, std::size_t pos,
                                                 std::size_t size, std::string_view prefix) {
  constexpr ClassSet kOddFirst = kBlank | kTab | kQuote;
  // 510 windows without a field end: a field may be over the length limit.
  constexpr std::size_t kMostWindowsWithoutEnd = kMaxFieldLength / kWindowSize - 1;
  const auto first_byte = static_cast<unsigned char>(prefix[0]);
  const bool one = prefix.size() == 1;
  const auto second_byte = static_cast<unsigned char>(one ? 0 : prefix[1]);

  Snapshot now;                     // the window being looked at, with what came before it
  Snapshot kept[2];                 // the last two windows with field starts
  int newest = 0;
  std::uint64_t inside_quotes = 0;  // all ones inside quotes at the window's start
  std::uint64_t carried_end = 0;    // bit 0: the byte before the window ended a field
  std::uint64_t carried_cr = 0;     // bit 0: it was a CR
  std::uint64_t carried_closer = 0; // bit 0: it closed a quote
  std::size_t windows_without_end = 0;

  const std::size_t first_window = pos & ~(kWindowSize - 1);
  std::uint64_t low = ~bits_below(pos - first_window);  // bytes before `pos` are not ours
  std::uint64_t begin = std::uint64_t{1} << (pos - first_window);
  kept[0].window = first_window;
  kept[0].starts = begin;  // so that a stop at once goes on from `pos`
  kept[1] = kept[0];

  BulkStop stop;
  std::size_t window = first_window;
  for (; window + kWindowSize <= size; window += kWindowSize) {
    const unsigned char* bytes = block + window;
    const std::uint64_t ends_or_quoted = Kernel::template mask<kComma | kLineFeed>(bytes) & low;
    const std::uint64_t lf = Kernel::template mask<kLineFeed>(bytes) & low;
    const std::uint64_t cr = Kernel::template mask<kCarriageReturn>(bytes) & low;
    const std::uint64_t quote = Kernel::template mask<kQuote>(bytes) & low;
    const std::uint64_t stray = Kernel::template mask<kNul | kCtrlZ>(bytes) & low;
    const std::uint64_t first =
        one ? Kernel::equal(bytes, first_byte) | Kernel::template mask<kOddFirst>(bytes)
            : Kernel::template may_begin<kOddFirst>(bytes, first_byte, second_byte);

    std::uint64_t ends = ends_or_quoted;
    std::uint64_t problem = stray | (lf ^ ((cr << 1) | carried_cr));
    std::uint64_t inside = inside_quotes;
    std::uint64_t closers = 0;
    const std::uint64_t separators = (ends_or_quoted & ~lf) | cr;  // commas and CRs
    if ((quote | inside_quotes | carried_closer) != 0) {
      inside ^= Kernel::prefix_xor(quote);
      ends &= ~inside;
      closers = quote & ~inside;
      problem |= ((cr | lf) & inside) | (quote & inside & ~((ends << 1) | carried_end | begin)) |
                 (((closers << 1) | carried_closer) & ~separators);
    }
    now.window = window;
    now.starts = (ends << 1) | carried_end | begin;
    now.ends = ends;
    now.line_feeds = lf;
    // Only a window with a start that may begin a matching word needs to know which of its
    // starts begin words.
    std::uint64_t stops = problem;
    if ((now.starts & first) != 0) {
      const std::uint64_t parity = (Kernel::prefix_xor(ends) << 1) ^ now.odd_field;
      stops |= now.starts & ~parity & first;
    }
    if (stops != 0) {
      const std::size_t at = static_cast<std::size_t>(__builtin_ctzll(stops));
      now.starts &= bits_below(at + 1);
      const std::size_t resume = window + kWindowSize;
      if (stop_in<Kernel>(now, resume, stop) || stop_in<Kernel>(kept[newest], resume, stop) ||
          stop_in<Kernel>(kept[1 - newest], resume, stop)) {
        return stop;
      }
      break;  // cannot be: the window of `pos` has its word start
    }
    if (now.starts != 0) {
      newest = 1 - newest;
      kept[newest] = now;
    }
    const auto ended = static_cast<std::uint64_t>(__builtin_popcountll(ends));
    now.fields += ended;
    now.odd_field ^= std::uint64_t{0} - (ended & 1);
    now.line_ends += static_cast<std::uint64_t>(__builtin_popcountll(lf));
    now.last_line_feed_window = lf != 0 ? window : now.last_line_feed_window;
    now.last_line_feeds = lf != 0 ? lf : now.last_line_feeds;
    inside_quotes = std::uint64_t{0} - (inside >> 63);
    carried_end = ends >> 63;
    carried_cr = cr >> 63;
    carried_closer = closers >> 63;
    windows_without_end = ends != 0 ? 0 : windows_without_end + 1;
    if (windows_without_end > kMostWindowsWithoutEnd) break;
    low = kAll;
    begin = 0;
  }
  // The last window, partly filled, is left to the entry-at-a-time scan.
  const std::size_t resume = window + kWindowSize <= size ? window + kWindowSize : size;
  if (stop_in<Kernel>(kept[newest], resume, stop) ||
      stop_in<Kernel>(kept[1 - newest], resume, stop)) {
    return stop;
  }
  stop.entry_start = pos;
  stop.resume = resume;
  return stop;
}

template <typename Kernel>
[[gnu::always_inline]] inline EntrySkip skip_with(const unsigned char* block, std::size_t pos,
                                                  std::size_t size, std::string_view prefix) {
  EntrySkip skip;
  skip.end = pos;
  // An empty prefix matches the first entry.
  if (prefix.empty()) return skip;
  MaskCache unquoted;
  MaskCache quoted;
  Field word;
  Field meaning;
  for (;;) {
    const BulkStop bulk = bulk_pass<Kernel>(block, skip.end, size, prefix);
    skip.entries += bulk.fields / 2;
    skip.end = bulk.entry_start;
    if (bulk.line_ends != 0) {
      skip.line_ends += bulk.line_ends;
      skip.after_last_line_end = bulk.after_last_line_end;
    }
    // Entries one at a time past what stopped the pass.
    while (skip.end < bulk.resume) {
      if (!take_field<Kernel>(block, size, skip.end, unquoted, quoted, word)) return skip;
      if (may_match(block, word, prefix)) return skip;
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
LEXIDECK_TARGET_SSE2 EntrySkip skip_sse2(const unsigned char* block, std::size_t pos,
                                         std::size_t size, std::string_view prefix) {
  return skip_with<kernels::Sse2>(block, pos, size, prefix);
}

LEXIDECK_TARGET_AVX2 EntrySkip skip_avx2(const unsigned char* block, std::size_t pos,
                                         std::size_t size, std::string_view prefix) {
  return skip_with<kernels::Avx2>(block, pos, size, prefix);
}

LEXIDECK_TARGET_AVX512 EntrySkip skip_avx512(const unsigned char* block, std::size_t pos,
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
