// lexideck-dict check on a 100 MB dictionary, the hidden-entry finder alone, and import of a
// large tab-separated source: the data tool's speed goals ("a 100 MB dictionary in a few
// seconds") are measured here.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "dictionary_generator.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/check/files.hpp"
#include "tools/check/hidden.hpp"
#include "tools/commands.hpp"

namespace {

namespace fs = std::filesystem;
using namespace lexideck;

fs::path bench_directory() {
  const fs::path dir = fs::temp_directory_path() / "lexideck-bench";
  fs::create_directories(dir);
  return dir;
}

// The static is built on the first call, which the benchmarks make before their timing loops, so
// generation is not timed. Later calls in the same process share the file.
const bench::GeneratedDictionary& hundred_megabytes() {
  static const bench::GeneratedDictionary dictionary = bench::generate_dictionary(
      (bench_directory() / "check-100mb.dic").string(), std::uint64_t{100} << 20);
  return dictionary;
}

// The worst case for the hidden-entry check: about 8.8 million entries of a few letters each in
// 100 MB, so the keys alone outgrow the check's memory budget.
const std::string& tiny_entries() {
  // The lambda runs once per process, and a file left by an earlier run is taken over when it is
  // large enough. An entry averages 5 + 1 + 4 + 2 = 12 bytes, which gives roughly 8.7 million of
  // them in 104857600 bytes.
  static const std::string path = [] {
    const std::string file = (bench_directory() / "check-100mb-tiny.dic").string();
    constexpr std::uintmax_t kBytes = std::uintmax_t{100} << 20;
    std::error_code error;
    // On failure file_size returns the largest uintmax_t, which passes the size comparison, so the
    // error code has to be tested as well.
    if (fs::file_size(file, error) >= kBytes - 16 && !error) return file;
    std::mt19937_64 random(8800);
    std::uniform_int_distribution<int> letter(0, 25), word_length(3, 7), meaning_length(2, 6);
    std::ofstream out(file + ".tmp", std::ios::binary);
    std::string buffer;
    std::uintmax_t written = 0;
    while (written < kBytes - 16) {
      buffer.clear();
      // An entry takes at most 7 + 1 + 6 + 2 = 16 bytes. Stopping once the total reaches kBytes -
      // 16 keeps the file below kBytes, yet large enough for the reuse test above.
      while (buffer.size() < (1 << 20) && written + buffer.size() < kBytes - 16) {
        for (int n = word_length(random); n > 0; --n) buffer += static_cast<char>('a' + letter(random));
        buffer += ',';
        for (int n = meaning_length(random); n > 0; --n) {
          buffer += static_cast<char>('a' + letter(random));
        }
        buffer += "\r\n";
      }
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      written += buffer.size();
    }
    out.close();
    // Because the rename comes last, a partly written file never bears the name that the reuse
    // test looks at.
    fs::rename(file + ".tmp", file);
    return file;
  }();
  return path;
}

// The whole command as a user runs it, in a child: its time and its peak resident size, against
// the goals of 0.5 s and 64 MB for 100 MB.
void check_command(benchmark::State& state, const std::string& file) {
  bench::run_measured({"cat", file});  // into the page cache
  long peak_kib = 0;
  for (auto _ : state) {
    const bench::Measurement m = bench::run_measured({LEXIDECK_DICT, "check", file});
    // Statuses 0 and 1 both count as a completed check. Others are errors, among them 127 when the
    // command could not be executed and -1 when a signal ended it.
    if (m.status != 0 && m.status != 1) state.SkipWithError("lexideck-dict check failed");
    // The time is the child's own, measured in run_measured, so benchmarks that call this must be
    // registered with UseManualTime.
    state.SetIterationTime(m.seconds);
    peak_kib = std::max(peak_kib, m.peak_kib);
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}

void BM_CheckCommand100MB(benchmark::State& state) { check_command(state, hundred_megabytes().path); }
// Each repetition runs the command once, and only the aggregates over the five are printed.
BENCHMARK(BM_CheckCommand100MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CheckCommand100MBTinyEntries(benchmark::State& state) {
  check_command(state, tiny_entries());
}
BENCHMARK(BM_CheckCommand100MBTinyEntries)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// Runs the check inside this process, so process start is left out. Each iteration has its own
// channel table and opens the dictionary again, so no reading position carries over.
void BM_CheckDictionary100MB(benchmark::State& state) {
  const auto& dictionary = hundred_megabytes();
  std::uint64_t hidden = 0;
  for (auto _ : state) {
    fieldfile::ChannelTable channels;
    channels.open_for_reading(dictionary.path, 1);
    tools::ProblemLog log(nullptr, 20);
    const tools::DictionaryCheck check =
        tools::check_dictionary(channels, 1, dictionary.path, log);
    hidden = check.hidden;
    benchmark::DoNotOptimize(check.entries);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dictionary.bytes));
  state.counters["entries"] = static_cast<double>(dictionary.entries);
  state.counters["hidden"] = static_cast<double>(hidden);
}
BENCHMARK(BM_CheckDictionary100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times the finder on words held in memory, with no file reading. Lengths 3 to 14 are equally
// likely, so about 87,000 of 1 << 20 words have three letters; only 17,576 such words exist, so
// many repeat.
void BM_HiddenEntryFinder(benchmark::State& state) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> letter(0, 25), length(3, 14);
  std::vector<std::string> words(static_cast<std::size_t>(state.range(0)));
  for (auto& word : words) {
    word.resize(static_cast<std::size_t>(length(random)));
    for (char& c : word) c = static_cast<char>('a' + letter(random));
  }
  for (auto _ : state) {
    tools::HiddenEntryFinder finder;
    std::uint64_t entry = 0;
    for (const auto& word : words) finder.add(word, entry++);
    std::uint64_t hidden = 0;
    // The first callback replays the whole word list on request, numbering from 0 again so that
    // every word keeps the entry number it had in the first pass. The second is called for hidden
    // entries and only counts them.
    finder.find([&](const tools::HiddenEntryFinder::Add& add) {
                  std::uint64_t again = 0;
                  for (const auto& word : words) add(word, again++);
                },
                [&](const tools::HiddenEntryFinder::Hidden&) { ++hidden; });
    benchmark::DoNotOptimize(hidden);
    state.counters["passes"] = finder.passes();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The larger argument, 8,388,608 words, is close to the entry count of the tiny-entry dictionary.
BENCHMARK(BM_HiddenEntryFinder)->Arg(1 << 20)->Arg(1 << 23)->Unit(benchmark::kMillisecond);

// Writes the source once, before the timing loop, and imports it three times to the same output
// path. The throughput counts source bytes, not the bytes of the dictionary produced.
void BM_ImportTsv(benchmark::State& state) {
  const fs::path source = bench_directory() / "import-source.tsv";
  const fs::path output = bench_directory() / "import-output.dic";
  std::uint64_t bytes = 0;
  {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> letter(0, 25), length(3, 14);
    // The enclosing block closes this stream, and so flushes it, before the first import reads the
    // file.
    std::ofstream out(source, std::ios::binary);
    std::string line;
    for (int i = 0; i < 500000; ++i) {
      line.clear();
      for (int n = length(random); n > 0; --n) line += static_cast<char>('a' + letter(random));
      line += "\tcaf\xC3\xA9, ";  // a comma to quote and a letter to convert in every meaning
      for (int n = length(random); n > 0; --n) line += static_cast<char>('a' + letter(random));
      line += '\n';
      out << line;
      bytes += line.size();
    }
  }
  for (auto _ : state) {
    std::ostringstream out, err;
    // The views point into `source` and `output`, which must outlive the call.
    const std::vector<std::string_view> args{"import", "--force", source.native(),
                                             output.native()};
    if (tools::run_tool(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ImportTsv)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
