// The mask functions of each way of finding stop bytes, and the choice among them.
#include "fieldfile/stop_scan.hpp"

#include <algorithm>

#include "fieldfile/stop_kernels.hpp"

namespace lexideck::fieldfile {
namespace {

template <typename Kernel>
constexpr StopMasks kMasksOf{Kernel::template mask<kUnquotedStops>,
                             Kernel::template mask<kQuotedStops>,
                             Kernel::template mask<kBetweenQuotesStops>};

}  // namespace

ScanPath widest_scan_path() { return processor::widest_vector_unit(); }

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

ScanPath runnable_scan_path(ScanPath path) { return std::min(path, widest_scan_path()); }

const StopMasks& stop_masks(ScanPath path) {
  switch (runnable_scan_path(path)) {
#if LEXIDECK_X86
    case ScanPath::avx512:
      return kMasksOf<kernels::Avx512>;
    case ScanPath::avx2:
      return kMasksOf<kernels::Avx2>;
    case ScanPath::sse2:
      return kMasksOf<kernels::Sse2>;
#endif
    default:
      return kMasksOf<kernels::Portable>;
  }
}

}  // namespace lexideck::fieldfile
