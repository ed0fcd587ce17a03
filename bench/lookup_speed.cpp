// The speed of a lookup: a word found only at the end of a dictionary (page cache warm), by
// `lexideck-dict lookup` and by the program's search screen (app_lookup_bench), beside what a
// user might use instead (`rg -m1 -F`) and the limit (one thread mapping the file and running
// memchr over it, mapped_memchr). Prints the median wall and processor time of each, the ratios
// the goals are set in, and exits 1 when a goal is missed (2 when it cannot measure).
//
//   lookup_speed [--runs N] [--sizes MB,MB...] [--big MB] [--dir DIR] [--no-freedict]
//                [LEXIDECK-DICT [APP-LOOKUP-BENCH]]
//
// The dictionaries: the plain shape and the realistic one (bench/dictionary_generator.hpp) of
// each size (default 100 MB), the realistic one of the big size (default 1024 MB), and FreeDict
// German-English made by `lexideck-dict init` where Debian's dict-freedict-deu-eng and -eng-deu
// are installed. They are written to DIR (default: a new directory under TMPDIR) and deleted
// after.
//
// Goals, on each dictionary:
//  1. one core (every command held to one processor with taskset): the lookup no slower than
//     rg in wall and in processor time, and within 1.5 times mapped_memchr;
//  2. all cores: the lookup's processor time at most 1.5 times the one-core figure; and with all
//     processors but one kept busy by spinning processes, its wall time no more than the
//     one-core figure (5 % allowed for the noise of a shared machine). rg is timed on the busy
//     machine too: a program of one thread shares a processor with a spinner as often as the
//     scheduler puts it beside one;
//  3. every build: the portable path (LEXIDECK_VECTOR_UNIT=portable) no slower than reading
//     every field (read_fields, also portable), and at least 1 GB/s on one core;
//  4. the search screen within 1.2 times the lookup on one core (generated shapes only: its
//     result must fit a row), on the widest path; LEXIDECK_VECTOR_UNIT in this program's
//     environment holds every command to a narrower one;
//  5. peak resident size under 8 MiB, the same for every size (within 1 MiB).
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"
#include "dictionary_generator.hpp"

namespace {

namespace fs = std::filesystem;
using lexideck::bench::DictionaryShape;
using lexideck::bench::Measurement;
using lexideck::bench::run_measured;

constexpr long kMemoryGoalKib = 8 * 1024;
constexpr long kMemorySlackKib = 1024;  // "constant": what more a larger file may take
constexpr double kBusyNoise = 1.05;

struct Command {
  std::string name;
  std::vector<std::string> argv;
  std::vector<std::string> environment;
};

struct Result {
  double seconds = 0;            // median wall time
  double processor_seconds = 0;  // median processor time
  long peak_kib = 0;             // largest of the runs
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
  std::vector<double> sizes_mb{100};
  double big_mb = 1024;
  bool freedict = true;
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
    } else if (arg == "--big" && i + 1 < argc) {
      options.big_mb = std::atof(argv[++i]);
    } else if (arg == "--no-freedict") {
      options.freedict = false;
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

// The processors this program may run on, lowest first.
std::vector<int> processors() {
  std::vector<int> list;
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &set)) list.push_back(cpu);
    }
  }
  return list;
}

// Processes spinning on every processor but `spared`, for as long as the object lives.
class BusyMachine {
 public:
  explicit BusyMachine(int spared) {
    for (const int cpu : processors()) {
      if (cpu == spared) continue;
      const pid_t pid = ::fork();
      if (pid == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        for (;;) __asm__ __volatile__("" ::: "memory");  // spins, never ends
      }
      if (pid > 0) spinners_.push_back(pid);
    }
  }
  ~BusyMachine() {
    for (const pid_t pid : spinners_) ::kill(pid, SIGKILL);
    for (const pid_t pid : spinners_) ::waitpid(pid, nullptr, 0);
  }
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

 private:
  std::vector<pid_t> spinners_;
};

// Runs every command `runs` times, alternating, so that a disturbance of the machine falls on
// every command alike.
std::vector<Result> measure(const std::vector<Command>& commands, int runs, bool& failed) {
  std::vector<std::vector<double>> wall(commands.size());
  std::vector<std::vector<double>> processor(commands.size());
  std::vector<Result> results(commands.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const Measurement m = run_measured(commands[c].argv, commands[c].environment);
      if (m.status != 0) {
        std::fprintf(stderr, "lookup_speed: %s exited with %d\n", commands[c].name.c_str(),
                     m.status);
        failed = true;
      }
      wall[c].push_back(m.seconds);
      processor[c].push_back(m.processor_seconds);
      results[c].peak_kib = std::max(results[c].peak_kib, m.peak_kib);
    }
  }
  for (std::size_t c = 0; c < commands.size(); ++c) {
    results[c].seconds = median(wall[c]);
    results[c].processor_seconds = median(processor[c]);
  }
  return results;
}

struct Dictionary {
  std::string label;
  std::string path;
  std::uint64_t bytes = 0;
  std::string word;
  std::string meaning;  // empty: the search screen is not timed
  bool measures_memory = false;
};

// FreeDict German-English made by `lexideck-dict init` in `dir`, and the word of its last entry
// whose word is plain ASCII (so that it is typed and searched as the same bytes).
std::optional<Dictionary> freedict_dictionary(const Options& options, const std::string& dir) {
  const std::string sources = "/usr/share/dictd/freedict-";
  if (!fs::exists(sources + "deu-eng.index") || !fs::exists(sources + "eng-deu.index")) {
    std::printf("\nFreeDict German-English is not installed (Debian: apt-get install "
                "dict-freedict-deu-eng dict-freedict-eng-deu): not measured\n");
    return std::nullopt;
  }
  const std::string made = (fs::path(dir) / "freedict").string();
  fs::remove_all(made);
  if (run_measured({options.tool, "init", made, "German", "English", sources + "deu-eng.index",
                    sources + "eng-deu.index"})
          .status != 0) {
    std::fprintf(stderr, "lookup_speed: lexideck-dict init of FreeDict failed\n");
    return std::nullopt;
  }
  std::ifstream names(fs::path(made) / "ldeck.dat", std::ios::binary);
  std::string line;
  for (int i = 0; i < 3 && std::getline(names, line); ++i) {
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  Dictionary dictionary;
  dictionary.label = "FreeDict German-English (" + line + ")";
  dictionary.path = (fs::path(made) / line).string();
  // Read a line at a time, keeping nothing but the word: the children this program starts would
  // otherwise begin with its memory, and their peak resident size with it.
  dictionary.bytes = fs::file_size(dictionary.path);
  std::ifstream in(dictionary.path, std::ios::binary);
  while (std::getline(in, line)) {
    const std::string_view word = std::string_view(line).substr(0, line.find(','));
    if (word.size() < 3 || word[0] == '"') continue;
    if (std::all_of(word.begin(), word.end(),
                    [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7F; })) {
      dictionary.word = word;
    }
  }
  return dictionary;
}

class Goals {
 public:
  void check(const std::string& what, double value, double most) {
    const bool met = value <= most;
    if (!met) missed_ = true;
    std::printf("  %-52s %7.2f (goal: at most %.2f)%s\n", what.c_str(), value, most,
                met ? "" : "  MISSED");
  }
  bool missed() const { return missed_; }

 private:
  bool missed_ = false;
};

void print(const std::string& name, const Result& result, std::uint64_t bytes) {
  std::printf("  %-34s %8.1f ms %8.1f ms cpu %7.0f MB/s  peak %6ld KiB\n", name.c_str(),
              result.seconds * 1000, result.processor_seconds * 1000,
              bytes / 1048576.0 / result.seconds, result.peak_kib);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--runs N] [--sizes MB,MB...] [--big MB] [--dir DIR] [--no-freedict] "
                 "[LEXIDECK-DICT [APP-LOOKUP-BENCH]]\n",
                 argv[0]);
    return 2;
  }
  for (const char* program : {"rg", "taskset"}) {
    if (!on_path(program)) {
      std::fprintf(stderr, "lookup_speed: %s is not installed (Debian: apt-get install %s)\n",
                   program, std::string(program) == "rg" ? "ripgrep" : "util-linux");
      return 2;
    }
  }
  const std::vector<int> cpus = processors();
  if (cpus.empty()) return 2;
  const std::string one_cpu = std::to_string(cpus.back());

  bool own_dir = options.dir.empty();
  if (own_dir) {
    std::string pattern = (fs::temp_directory_path() / "lookup-speed-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("lookup_speed: mkdtemp");
      return 2;
    }
    options.dir = pattern;
  }
  std::printf("%zu processors; one core is processor %s; load average before: ", cpus.size(),
              one_cpu.c_str());
  {
    std::ifstream load("/proc/loadavg");
    std::string line;
    std::getline(load, line);
    std::printf("%s\n", line.c_str());
  }

  // The dictionaries, made one at a time as they are measured.
  std::vector<std::function<std::optional<Dictionary>()>> dictionaries;
  const auto generated = [&options](DictionaryShape shape, double megabytes) {
    return [&options, shape, megabytes]() -> std::optional<Dictionary> {
      const std::string name = std::string("lookup-speed-") + lexideck::bench::shape_name(shape) +
                               "-" + std::to_string(static_cast<long>(megabytes)) + "mb.dic";
      const auto made = lexideck::bench::generate_dictionary(
          (fs::path(options.dir) / name).string(),
          static_cast<std::uint64_t>(megabytes * 1024 * 1024), shape);
      return Dictionary{std::string(lexideck::bench::shape_name(shape)) + " shape, " +
                            std::to_string(made.entries) + " entries",
                        made.path, made.bytes, made.last_word, made.last_meaning, true};
    };
  };
  for (const double megabytes : options.sizes_mb) {
    dictionaries.push_back(generated(DictionaryShape::plain, megabytes));
    dictionaries.push_back(generated(DictionaryShape::realistic, megabytes));
  }
  if (options.big_mb > 0) dictionaries.push_back(generated(DictionaryShape::realistic, options.big_mb));
  if (options.freedict) {
    dictionaries.push_back([&options] { return freedict_dictionary(options, options.dir); });
  }

  Goals goals;
  bool failed = false;
  std::map<std::string, long> first_peak;  // of the first dictionary, per program of ours
  const std::vector<std::string> on_one = {"taskset", "-c", one_cpu};
  const auto pinned = [&on_one](std::vector<std::string> argv) {
    argv.insert(argv.begin(), on_one.begin(), on_one.end());
    return argv;
  };
  for (const auto& make : dictionaries) {
    const std::optional<Dictionary> made = make();
    if (!made) continue;
    const Dictionary& d = *made;
    std::printf("\n%s: %.1f MB (%s), looking up \"%s\"; median of %d runs, page cache warm\n",
                d.label.c_str(), d.bytes / 1048576.0, fs::path(d.path).filename().c_str(),
                d.word.c_str(), options.runs);
    run_measured({"cat", d.path});  // into the page cache
    const std::vector<std::string> lookup{options.tool, "lookup", d.path, d.word};
    std::vector<Command> commands{
        {"rg -m1 -F, one core", pinned({"rg", "-m1", "-F", d.word, d.path}), {}},
        {"mapped memchr, one core", pinned({MAPPED_MEMCHR_PATH, d.path}), {}},
        {"lookup, one core", pinned(lookup), {}},
        {"lookup, all cores", lookup, {}},
        {"lookup portable, one core", pinned(lookup), {"LEXIDECK_VECTOR_UNIT=portable"}},
        {"read every field portable, one core", pinned({READ_FIELDS_PATH, d.path}),
         {"LEXIDECK_VECTOR_UNIT=portable"}},
    };
    const bool screen = !d.meaning.empty();
    if (screen) {
      commands.push_back({"search screen, one core",
                          pinned({options.screen, fs::path(d.path).parent_path().string(),
                                  fs::path(d.path).filename().string(), d.word, d.meaning}),
                          {}});
    }
    const std::vector<Result> results = measure(commands, options.runs, failed);
    std::vector<Result> busy;
    {
      const BusyMachine machine(std::stoi(one_cpu));
      busy = measure({{"lookup, all but one processor busy", lookup, {}},
                      {"rg -m1 -F, all but one processor busy", {"rg", "-m1", "-F", d.word, d.path}, {}}},
                     options.runs, failed);
    }
    for (std::size_t c = 0; c < commands.size(); ++c) print(commands[c].name, results[c], d.bytes);
    print("lookup, all but one processor busy", busy[0], d.bytes);
    print("rg -m1 -F, all but one processor busy", busy[1], d.bytes);

    const Result& rg = results[0];
    const Result& memchr = results[1];
    const Result& one = results[2];
    const Result& all = results[3];
    const Result& portable = results[4];
    const Result& every_field = results[5];
    goals.check("1. lookup / rg, wall (one core)", one.seconds / rg.seconds, 1.0);
    goals.check("1. lookup / rg, processor (one core)",
                one.processor_seconds / rg.processor_seconds, 1.0);
    goals.check("1. lookup / mapped memchr, wall (one core)", one.seconds / memchr.seconds, 1.5);
    goals.check("2. processor time all cores / one core",
                all.processor_seconds / one.processor_seconds, 1.5);
    goals.check("2. wall busy machine / one core", busy[0].seconds / one.seconds, kBusyNoise);
    goals.check("3. portable / reading every field, wall",
                portable.seconds / every_field.seconds, 1.0);
    goals.check("3. portable, seconds per GB (one core)",
                portable.seconds / (d.bytes / 1e9), 1.0);
    if (screen) {
      goals.check("4. search screen / lookup, wall (one core)", results[6].seconds / one.seconds,
                  1.2);
    }
    if (d.measures_memory) {
      std::vector<std::pair<std::string, Result>> ours{{"lookup", one}};
      if (screen) ours.emplace_back("search screen", results[6]);
      for (const auto& [label, result] : ours) {
        goals.check("5. " + label + " peak MiB", result.peak_kib / 1024.0,
                    kMemoryGoalKib / 1024.0);
        const auto [first, inserted] = first_peak.emplace(label, result.peak_kib);
        if (!inserted) {
          goals.check("5. " + label + " peak MiB over the first dictionary's",
                      (result.peak_kib - first->second) / 1024.0, kMemorySlackKib / 1024.0);
        }
      }
      fs::remove(d.path);
    }
  }
  fs::remove(fs::path(options.dir) / "ldeck.dat");
  fs::remove_all(fs::path(options.dir) / "freedict");
  if (own_dir) fs::remove(options.dir);
  if (failed) return 2;
  std::printf("\n%s\n", goals.missed() ? "a goal was missed" : "every goal met");
  return goals.missed() ? 1 : 0;
}
