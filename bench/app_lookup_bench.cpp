// Times a lookup of the last entry of a ~100 MB dictionary through the program's dictionary
// search screen (headless display, one animation line drawn per entry read) against
// `lexideck-dict lookup` on the same file, in the same run, and reports the ratio.
//
//   app_lookup_bench PATH-TO-lexideck-dict [WORK-DIR] [MEGABYTES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "charset/cp437.hpp"
#include "console/console.hpp"
#include "console/headless/headless_display.hpp"
#include "console/key_queue.hpp"
#include "child_process.hpp"
#include "dictionary_generator.hpp"
#include "fieldfile/channel_table.hpp"

namespace {

using namespace lexideck;

class QuietPlatform final : public app::Platform {
 public:
  void run_command(std::string_view) override {}
  void write_standard_output(std::string_view) override {}
  bool standard_streams_are_terminals() const override { return false; }
  bool standard_output_is_terminal() const override { return false; }
  void pause(std::chrono::milliseconds) override {}
  std::int64_t free_memory() const override { return 0; }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One run of the program: menu choice 1, the word, Enter, y; the script ends at the result's
// key wait, which leaves the result on the screen. Returns the time, or a negative value when
// the result row is not the expected one.
double program_lookup(const bench::GeneratedDictionary& dictionary) {
  using console::headless::key;
  console::headless::HeadlessDisplay display(console::headless::script(
      {{key("1")}, console::headless::typed(dictionary.last_word),
       {key(console::ordinary_key(console::kKeyEnter)), key("y")}}));
  console::Console console(display, display.clock());
  fieldfile::ChannelTable channels;
  QuietPlatform platform;
  app::AppState state;
  app::Session session{state, console, channels, platform};

  const auto start = std::chrono::steady_clock::now();
  try {
    app::run_program(session);
  } catch (const console::headless::ScriptSpent&) {
  }
  const double seconds = seconds_since(start);

  std::string expected = dictionary.last_word + " means : " + dictionary.last_meaning;
  expected = charset::cp437_to_utf8(expected);
  std::string shown = console::headless::trimmed_row(console, 8);
  if (console.mode() != console::Mode::graphics) shown.clear();
  if (shown != expected) {
    std::fprintf(stderr, "program showed \"%s\" instead of \"%s\"\n", shown.c_str(),
                 expected.c_str());
    return -1;
  }
  return seconds;
}

double tool_lookup(const std::string& tool, const bench::GeneratedDictionary& dictionary) {
  const auto run = bench::run_measured({tool, "lookup", dictionary.path, dictionary.last_word});
  return run.status == 0 ? run.seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-lexideck-dict [WORK-DIR] [MEGABYTES]\n", argv[0]);
    return 2;
  }
  const std::string tool = std::filesystem::absolute(argv[1]).string();
  const std::filesystem::path dir = std::filesystem::absolute(argc > 2 ? argv[2] : ".");
  const double megabytes = argc > 3 ? std::atof(argv[3]) : 100.0;
  const auto dictionary = bench::generate_dictionary(
      (dir / "bench-100mb.dic").string(), static_cast<std::uint64_t>(megabytes * 1024 * 1024));
  std::printf("dictionary: %s, %.1f MB, %llu entries\n", dictionary.path.c_str(),
              dictionary.bytes / 1048576.0, static_cast<unsigned long long>(dictionary.entries));

  // The program reads its configuration from the working directory.
  std::filesystem::current_path(dir);
  {
    std::ofstream configuration("ldeck.dat", std::ios::binary);
    configuration << "Bench\r\nMark\r\nbench-100mb.dic\r\nbench-100mb.dic\r\n";
  }

  constexpr int kRuns = 5;
  // The first of each warms the page cache.
  double program = program_lookup(dictionary);
  double lookup = tool_lookup(tool, dictionary);
  if (program < 0 || lookup < 0) return 1;
  for (int i = 0; i < kRuns; ++i) {
    const double p = program_lookup(dictionary);
    const double l = tool_lookup(tool, dictionary);
    if (p < 0 || l < 0) return 1;
    program = std::min(program, p);
    lookup = std::min(lookup, l);
  }
  std::printf("program, search screen: %.3f s (best of %d)\n", program, kRuns);
  std::printf("lexideck-dict lookup:   %.3f s (best of %d)\n", lookup, kRuns);
  std::printf("ratio program/lookup:   %.2f (goal: at most 3)\n", program / lookup);
  return program / lookup <= 3.0 ? 0 : 1;
}
