// Times `lexideck-dict lookup` of the last entry of a ~100 MB dictionary against
// `grep -m1 -F` for the same text, in the same run, and reports the ratio and the lookup's peak
// resident size.
//
//   lookup_vs_grep PATH-TO-lexideck-dict [WORK-DIR] [MEGABYTES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "dictionary_generator.hpp"

namespace {

using lexideck::bench::Measurement;
using lexideck::bench::run_measured;

Measurement best_of(int runs, const std::vector<std::string>& argv) {
  Measurement best = run_measured(argv);
  for (int i = 1; i < runs; ++i) {
    const Measurement m = run_measured(argv);
    best.seconds = std::min(best.seconds, m.seconds);
    best.peak_kib = std::max(best.peak_kib, m.peak_kib);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-lexideck-dict [WORK-DIR] [MEGABYTES]\n", argv[0]);
    return 2;
  }
  const std::string tool = argv[1];
  const std::string dir = argc > 2 ? argv[2] : ".";
  const double megabytes = argc > 3 ? std::atof(argv[3]) : 100.0;
  const auto dictionary = lexideck::bench::generate_dictionary(
      dir + "/bench-100mb.dic", static_cast<std::uint64_t>(megabytes * 1024 * 1024));
  std::printf("dictionary: %s, %.1f MB, %llu entries\n", dictionary.path.c_str(),
              dictionary.bytes / 1048576.0, static_cast<unsigned long long>(dictionary.entries));

  // Warm the page cache so both commands read from memory.
  run_measured({"cat", dictionary.path});
  const Measurement lookup = best_of(5, {tool, "lookup", dictionary.path, dictionary.last_word});
  const Measurement grep = best_of(5, {"grep", "-m1", "-F", dictionary.last_word, dictionary.path});
  if (lookup.status != 0 || grep.status != 0) {
    std::fprintf(stderr, "a command failed: lookup %d, grep %d\n", lookup.status, grep.status);
    return 1;
  }
  std::printf("lexideck-dict lookup: %.3f s, peak resident %ld KiB\n", lookup.seconds,
              lookup.peak_kib);
  std::printf("grep -m1 -F:          %.3f s, peak resident %ld KiB\n", grep.seconds, grep.peak_kib);
  std::printf("ratio lookup/grep:    %.2f (goal: at most 2), memory goal: under 8192 KiB\n",
              lookup.seconds / grep.seconds);
  return 0;
}
