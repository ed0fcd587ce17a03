// The lookups' in-block pass (`skip_entries`) over whole dictionaries held in memory, as the
// reader hands it blocks: 64 KiB at a time, each ending after a line end, looking for a word no
// entry begins with. One run per data shape and per way of classifying bytes this processor
// runs; the time is the pass's alone. Shapes:
//   generated  the 100 MB dictionary of bench/dictionary_generator (LEXIDECK_BENCH_MB sets the
//              size), the file lookup_speed times
//   blank      a word list whose meanings begin with a blank after the comma ("Haus, house")
//   quoted     long quoted meanings full of commas, as an import of FreeDict writes them
// Where a pass stops before the block's end (an entry it leaves to the field rules), the run goes
// on after that entry's line, as a lookup would after reading it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dictionary_generator.hpp"
#include "fieldfile/entry_skip.hpp"
#include "fieldfile/stop_scan.hpp"

namespace {

using namespace lexideck;

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char kAbsentWord[] = "zzzlastentryword";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string generated_dictionary() {
  const char* megabytes = std::getenv("LEXIDECK_BENCH_MB");
  const std::uint64_t bytes =
      (megabytes != nullptr ? std::strtoull(megabytes, nullptr, 10) : 100) * 1000 * 1000;
  std::string dir_template =
      (std::filesystem::temp_directory_path() / "lexideck-skip-XXXXXX").string();
  if (mkdtemp(dir_template.data()) == nullptr) return {};
  const std::filesystem::path dir(dir_template);
  const bench::GeneratedDictionary made =
      bench::generate_dictionary((dir / "generated.dic").string(), bytes);
  std::string data = read_file(made.path);
  std::filesystem::remove_all(dir);
  // The last entry would match; the pass is timed over the ones before it.
  data.resize(data.rfind(made.last_word));
  return data;
}

std::string letters(std::mt19937_64& random, int least, int most) {
  std::uniform_int_distribution<int> length(least, most);
  std::uniform_int_distribution<int> letter('a', 'y');
  std::string word(static_cast<std::size_t>(length(random)), 'a');
  for (char& c : word) c = static_cast<char>(letter(random));
  return word;
}

std::string blank_after_comma(std::size_t bytes) {
  std::mt19937_64 random(15);
  std::string data;
  while (data.size() < bytes) {
    data += letters(random, 3, 14) + ", " + letters(random, 3, 30) + "\r\n";
  }
  return data;
}

std::string quoted_meanings(std::size_t bytes) {
  std::mt19937_64 random(16);
  std::string data;
  while (data.size() < bytes) {
    data += letters(random, 4, 20) + ",\"";
    for (int phrase = static_cast<int>(random() % 12); phrase >= 0; --phrase) {
      data += letters(random, 2, 10) + ' ' + letters(random, 2, 10) + (phrase != 0 ? ", " : "");
    }
    data += "\"\r\n";
  }
  return data;
}

const std::string& shape(int which) {
  static const std::string shapes[] = {generated_dictionary(), blank_after_comma(32 << 20),
                                       quoted_meanings(32 << 20)};
  return shapes[which];
}

void BM_SkipEntries(benchmark::State& state, int which, fieldfile::ScanPath path) {
  const std::string& text = shape(which);
  // The reader's block, with room past it for the windows the pass may read beyond its data.
  std::vector<unsigned char> buffer(kBlockSize + 2 * fieldfile::kWindowSize, 0);
  unsigned char* block = buffer.data();
  std::uint64_t entries = 0;
  for (auto _ : state) {
    // Only the pass is timed, over blocks already copied in, as the reader's read has put each
    // block in the cache before the pass runs.
    std::chrono::steady_clock::duration passing{};
    for (std::size_t offset = 0; offset < text.size();) {
      std::size_t size = std::min(kBlockSize, text.size() - offset);
      if (offset + size < text.size()) {
        while (size > 2 && !(text[offset + size - 2] == '\r' && text[offset + size - 1] == '\n')) {
          --size;
        }
      }
      std::memcpy(block, text.data() + offset, size);
      const auto start = std::chrono::steady_clock::now();
      std::size_t pos = 0;
      while (pos < size) {
        const fieldfile::EntrySkip skip =
            fieldfile::skip_entries(block, pos, size, kAbsentWord, path);
        entries += skip.entries;
        const void* line_end = std::memchr(block + skip.end, '\n', size - skip.end);
        if (line_end == nullptr) break;
        pos = static_cast<std::size_t>(static_cast<const unsigned char*>(line_end) - block) + 1;
      }
      passing += std::chrono::steady_clock::now() - start;
      offset += size;
    }
    benchmark::DoNotOptimize(entries);
    state.SetIterationTime(std::chrono::duration<double>(passing).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const bool registered = [] {
  const char* names[] = {"generated", "blank", "quoted"};
  for (int which = 0; which < 3; ++which) {
    for (fieldfile::ScanPath path : fieldfile::runnable_scan_paths()) {
      if (path == fieldfile::ScanPath::portable) continue;  // the reference, not a contender
      benchmark::RegisterBenchmark(
          (std::string("BM_SkipEntries/") + names[which] + "/" + fieldfile::scan_path_name(path))
              .c_str(),
          BM_SkipEntries, which, path)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
