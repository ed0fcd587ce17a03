// The mask functions of each way of finding stop bytes, and the choice among them.
#include "fieldfile/stop_scan.hpp"

#include <algorithm>

#include "fieldfile/stop_kernels.hpp"

namespace lexideck::fieldfile {
namespace {

// Holds one table of three mask functions, one for each stop set, for the portable way and, on
// x86, for each vector way. A caller names a path, stop_masks lowers it to what the processor runs
// and hands back that way's table, and the scan then calls through its pointers. Nothing here
// changes at run time, so a returned reference stays good for the whole program.
constexpr StopMasks kPortableMasks{kernels::Portable::mask<kUnquotedStops>,
                                   kernels::Portable::mask<kQuotedStops>,
                                   kernels::Portable::mask<kBetweenQuotesStops>};

#if LEXIDECK_X86
// Flatten pulls the kernel's calls into this body where it can, so that they are built for this
// function's target. The plain function that results can stand in a StopMasks table.
template <ClassSet kSet>
[[gnu::flatten]] LEXIDECK_TARGET_SSE2 std::uint64_t sse2_mask(const unsigned char* window) {
  return kernels::mask_of<kernels::Sse2, kSet>(window);
}
template <ClassSet kSet>
[[gnu::flatten]] LEXIDECK_TARGET_AVX2 std::uint64_t avx2_mask(const unsigned char* window) {
  return kernels::mask_of<kernels::Avx2, kSet>(window);
}
template <ClassSet kSet>
[[gnu::flatten]] LEXIDECK_TARGET_AVX512 std::uint64_t avx512_mask(const unsigned char* window) {
  return kernels::mask_of<kernels::Avx512, kSet>(window);
}
constexpr StopMasks kSse2Masks{sse2_mask<kUnquotedStops>, sse2_mask<kQuotedStops>,
                               sse2_mask<kBetweenQuotesStops>};
constexpr StopMasks kAvx2Masks{avx2_mask<kUnquotedStops>, avx2_mask<kQuotedStops>,
                               avx2_mask<kBetweenQuotesStops>};
constexpr StopMasks kAvx512Masks{avx512_mask<kUnquotedStops>, avx512_mask<kQuotedStops>,
                                 avx512_mask<kBetweenQuotesStops>};
#endif

}  // namespace

ScanPath widest_scan_path() { return processor::widest_vector_unit(); }

// The list runs from narrowest to widest, because each unit includes the ones before it: a widest
// path of avx2 gives portable, sse2, avx2.
std::vector<ScanPath> runnable_scan_paths() {
  std::vector<ScanPath> paths{ScanPath::portable};
  const ScanPath widest = widest_scan_path();
  if (widest >= ScanPath::sse2) paths.push_back(ScanPath::sse2);
  if (widest >= ScanPath::avx2) paths.push_back(ScanPath::avx2);
  if (widest >= ScanPath::avx512) paths.push_back(ScanPath::avx512);
  return paths;
}

const char* scan_path_name(ScanPath path) {
  switch (path) {
    case ScanPath::sse2:
      return "sse2";
    case ScanPath::avx2:
      return "avx2";
    case ScanPath::avx512:
      return "avx512";
    case ScanPath::portable:
      break;
  }
  return "portable";
}

// Relies on the enumerators standing in order of width: avx512 asked for where avx2 is the widest
// gives avx2, while sse2 stays sse2.
ScanPath runnable_scan_path(ScanPath path) { return std::min(path, widest_scan_path()); }

const StopMasks& stop_masks(ScanPath path) {
  switch (runnable_scan_path(path)) {
#if LEXIDECK_X86
    case ScanPath::avx512:
      return kAvx512Masks;
    case ScanPath::avx2:
      return kAvx2Masks;
    case ScanPath::sse2:
      return kSse2Masks;
#endif
    default:
      return kPortableMasks;
  }
}

}  // namespace lexideck::fieldfile
