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

const bench::GeneratedDictionary& hundred_megabytes() {
  static const bench::GeneratedDictionary dictionary = bench::generate_dictionary(
      (bench_directory() / "check-100mb.dic").string(), std::uint64_t{100} << 20);
  return dictionary;
}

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
    for (const auto& word : words) finder.add(word, {});
    benchmark::DoNotOptimize(finder.find().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HiddenEntryFinder)->Arg(1 << 20)->Arg(1 << 23)->Unit(benchmark::kMillisecond);

void BM_ImportTsv(benchmark::State& state) {
  const fs::path source = bench_directory() / "import-source.tsv";
  const fs::path output = bench_directory() / "import-output.dic";
  std::uint64_t bytes = 0;
  {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> letter(0, 25), length(3, 14);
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
    const std::vector<std::string_view> args{"import", "--force", source.native(),
                                             output.native()};
    if (tools::run_tool(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ImportTsv)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
