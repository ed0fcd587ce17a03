// The three ways of finding stop bytes. Each compares against the bytes of the class set, taken
// from the class table, so a way cannot disagree with the table about which bytes stop.
#include "fieldfile/stop_scan.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LEXIDECK_X86 1
#endif

namespace lexideck::fieldfile {
namespace {

template <ClassSet kSet>
std::uint64_t portable_mask(const unsigned char* window) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kWindowSize; ++i) {
    if (is_in(window[i], kSet)) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

#if LEXIDECK_X86
template <ClassSet kSet>
__attribute__((target("sse2"))) std::uint64_t sse2_mask(const unsigned char* window) {
  std::uint64_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * part));
    __m128i hits = _mm_setzero_si128();
    for (std::size_t bit = 0; bit < kClassBytes.size(); ++bit) {
      if (kSet & (1u << bit)) {
        hits = _mm_or_si128(
            hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(kClassBytes[bit]))));
      }
    }
    bits |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(hits))} << (16 * part);
  }
  return bits;
}

template <ClassSet kSet>
__attribute__((target("avx2"))) std::uint64_t avx2_mask(const unsigned char* window) {
  std::uint64_t bits = 0;
  for (int part = 0; part < 2; ++part) {
    const __m256i chunk =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 32 * part));
    __m256i hits = _mm256_setzero_si256();
    for (std::size_t bit = 0; bit < kClassBytes.size(); ++bit) {
      if (kSet & (1u << bit)) {
        hits = _mm256_or_si256(
            hits, _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(static_cast<char>(kClassBytes[bit]))));
      }
    }
    bits |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))} << (32 * part);
  }
  return bits;
}
#endif

constexpr StopMasks kPortable{portable_mask<kUnquotedStops>, portable_mask<kQuotedStops>,
                              portable_mask<kBetweenQuotesStops>};
#if LEXIDECK_X86
constexpr StopMasks kSse2{sse2_mask<kUnquotedStops>, sse2_mask<kQuotedStops>,
                          sse2_mask<kBetweenQuotesStops>};
constexpr StopMasks kAvx2{avx2_mask<kUnquotedStops>, avx2_mask<kQuotedStops>,
                          avx2_mask<kBetweenQuotesStops>};
#endif

}  // namespace

ScanPath widest_scan_path() {
#if LEXIDECK_X86
  static const ScanPath widest = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return ScanPath::avx2;
    if (__builtin_cpu_supports("sse2")) return ScanPath::sse2;
    return ScanPath::portable;
  }();
  return widest;
#else
  return ScanPath::portable;
#endif
}

std::vector<ScanPath> runnable_scan_paths() {
  std::vector<ScanPath> paths{ScanPath::portable};
  const ScanPath widest = widest_scan_path();
  if (widest >= ScanPath::sse2) paths.push_back(ScanPath::sse2);
  if (widest >= ScanPath::avx2) paths.push_back(ScanPath::avx2);
  return paths;
}

const char* scan_path_name(ScanPath path) {
  switch (path) {
    case ScanPath::sse2:
      return "sse2";
    case ScanPath::avx2:
      return "avx2";
    case ScanPath::portable:
      break;
  }
  return "portable";
}

const StopMasks& stop_masks(ScanPath path) {
#if LEXIDECK_X86
  if (path == ScanPath::avx2 && widest_scan_path() == ScanPath::avx2) return kAvx2;
  if (path >= ScanPath::sse2 && widest_scan_path() >= ScanPath::sse2) return kSse2;
#else
  (void)path;
#endif
  return kPortable;
}

}  // namespace lexideck::fieldfile
