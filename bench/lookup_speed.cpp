// The speed of a lookup: the last entry of generated dictionaries of 100 MB and 1 GB (page cache
// warm), found by `lexideck-dict lookup` and by the program's search screen (app_lookup_bench),
// beside what a user might use instead (`rg -m1 -F`, `grep -m1 -F`) and reading the file
// (`cat FILE > /dev/null`). Prints the median time and peak resident size of each, the ratios the
// goals are set in, and exits 1 when a goal is missed (2 when it cannot measure).
//
//   lookup_speed [--runs N] [--sizes MB,MB...] [--dir DIR] [LEXIDECK-DICT [APP-LOOKUP-BENCH]]
//
// Goals: lookup no slower than rg and within 2 times cat; the search screen within 1.2 times the
// lookup; both under 8 MiB resident, the same for every size (within 1 MiB). The dictionaries
// are written to DIR (default: a new directory under TMPDIR) and deleted after.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "dictionary_generator.hpp"

namespace {

namespace fs = std::filesystem;
using lexideck::bench::Measurement;
using lexideck::bench::run_measured;

constexpr long kMemoryGoalKib = 8 * 1024;
constexpr long kMemorySlackKib = 1024;  // "constant": what more a larger file may take

struct Command {
  std::string name;
  std::vector<std::string> argv;
};

struct Result {
  double seconds = 0;  // median
  long peak_kib = 0;   // largest of the runs
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool on_path(const std::string& program) {
  return run_measured({"sh", "-c", "command -v " + program}).status == 0;
}

struct Options {
  int runs = 11;
  std::vector<double> sizes_mb{100, 1024};
  std::string dir;
  std::string tool = LEXIDECK_DICT_PATH;
  std::string screen = APP_LOOKUP_BENCH_PATH;
};

bool parse(int argc, char** argv, Options& options) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--sizes" && i + 1 < argc) {
      options.sizes_mb.clear();
      std::string list = argv[++i];
      for (std::size_t start = 0; start < list.size();) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        options.sizes_mb.push_back(std::atof(list.substr(start, comma - start).c_str()));
        start = comma + 1;
      }
    } else if (arg == "--dir" && i + 1 < argc) {
      options.dir = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      rest.push_back(arg);
    } else {
      return false;
    }
  }
  if (rest.size() > 2) return false;
  if (!rest.empty()) options.tool = rest[0];
  if (rest.size() > 1) options.screen = rest[1];
  options.tool = fs::absolute(options.tool).string();
  options.screen = fs::absolute(options.screen).string();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--runs N] [--sizes MB,MB...] [--dir DIR] [LEXIDECK-DICT "
                 "[APP-LOOKUP-BENCH]]\n",
                 argv[0]);
    return 2;
  }
  for (const char* program : {"cat", "rg", "grep"}) {
    if (!on_path(program)) {
      std::fprintf(stderr, "lookup_speed: %s is not installed (Debian: apt-get install %s)\n",
                   program, std::string(program) == "rg" ? "ripgrep" : program);
      return 2;
    }
  }

  bool own_dir = options.dir.empty();
  if (own_dir) {
    std::string pattern = (fs::temp_directory_path() / "lookup-speed-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("lookup_speed: mkdtemp");
      return 2;
    }
    options.dir = pattern;
  }

  bool missed = false;
  bool failed = false;
  std::map<std::string, long> first_peak;  // of the smallest size, per program of ours
  for (const double megabytes : options.sizes_mb) {
    const std::string path =
        (fs::path(options.dir) / ("lookup-speed-" + std::to_string(static_cast<long>(megabytes)) +
                                  "mb.dic"))
            .string();
    const auto dictionary = lexideck::bench::generate_dictionary(
        path, static_cast<std::uint64_t>(megabytes * 1024 * 1024));
    const std::string name = fs::path(path).filename().string();
    std::printf("\n%s: %.1f MB, %llu entries; median of %d runs, page cache warm\n", name.c_str(),
                dictionary.bytes / 1048576.0,
                static_cast<unsigned long long>(dictionary.entries), options.runs);

    const std::vector<Command> commands{
        {"cat", {"cat", path}},
        {"rg -m1 -F", {"rg", "-m1", "-F", dictionary.last_word, path}},
        {"grep -m1 -F", {"grep", "-m1", "-F", dictionary.last_word, path}},
        {"lexideck-dict lookup", {options.tool, "lookup", path, dictionary.last_word}},
        {"search screen", {options.screen, options.dir, name, dictionary.last_word,
                           dictionary.last_meaning}},
    };
    run_measured({"cat", path});  // into the page cache
    std::vector<std::vector<double>> times(commands.size());
    std::vector<Result> results(commands.size());
    // Alternating, so that a disturbance of the machine falls on every command alike.
    for (int run = 0; run < options.runs; ++run) {
      for (std::size_t c = 0; c < commands.size(); ++c) {
        const Measurement m = run_measured(commands[c].argv);
        if (m.status != 0) {
          std::fprintf(stderr, "lookup_speed: %s exited with %d\n", commands[c].name.c_str(),
                       m.status);
          failed = true;
        }
        times[c].push_back(m.seconds);
        results[c].peak_kib = std::max(results[c].peak_kib, m.peak_kib);
      }
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
      results[c].seconds = median(times[c]);
      std::printf("  %-22s %8.1f ms %8.0f MB/s  peak %7ld KiB\n", commands[c].name.c_str(),
                  results[c].seconds * 1000, dictionary.bytes / 1048576.0 / results[c].seconds,
                  results[c].peak_kib);
    }
    const Result& cat = results[0];
    const Result& rg = results[1];
    const Result& lookup = results[3];
    const Result& screen = results[4];
    const auto goal = [&missed](const char* what, double value, double most) {
      const bool met = value <= most;
      if (!met) missed = true;
      std::printf("  %-34s %6.2f (goal: at most %.2f)%s\n", what, value, most,
                  met ? "" : "  MISSED");
    };
    goal("lookup / rg -m1 -F", lookup.seconds / rg.seconds, 1.0);
    goal("lookup / cat", lookup.seconds / cat.seconds, 2.0);
    goal("search screen / lookup", screen.seconds / lookup.seconds, 1.2);
    for (const auto& [label, result] :
         {std::pair{"lookup", lookup}, std::pair{"search screen", screen}}) {
      goal((std::string(label) + " peak MiB").c_str(), result.peak_kib / 1024.0,
           kMemoryGoalKib / 1024.0);
      const auto [first, inserted] = first_peak.emplace(label, result.peak_kib);
      if (!inserted) {
        goal((std::string(label) + " peak MiB over the smallest").c_str(),
             (result.peak_kib - first->second) / 1024.0, kMemorySlackKib / 1024.0);
      }
    }
    fs::remove(path);
  }
  fs::remove(fs::path(options.dir) / "ldeck.dat");
  if (own_dir) fs::remove(options.dir);
  if (failed) return 2;
  std::printf("\n%s\n", missed ? "a goal was missed" : "every goal met");
  return missed ? 1 : 0;
}
