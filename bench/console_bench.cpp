// The console core's cost per operation, so a display back-end can see what is left of a frame
// for itself: printing (plain rows, the fit rule with scrolling), draw_line, glyph recovery of
// a whole screen, a frame's worth of idle steps, and the lines of a dictionary scan, alone and
// as the search screen draws them beside the data tool's lookup, by each vector path.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/console.hpp"
#include "console/headless/headless_display.hpp"
#include "datafiles/data_files.hpp"
#include "dictionary_generator.hpp"
#include "fieldfile/field_reader.hpp"
#include "fieldfile/lookup_scan.hpp"

namespace {

using lexideck::console::Console;
using lexideck::console::kGraphicsRows;
using lexideck::console::kColumns;
using lexideck::console::kIdleStepsPerFrame;
using lexideck::console::headless::HeadlessDisplay;

struct Bench {
  HeadlessDisplay display;
  Console console{display, display.clock()};
  Bench() {
    console.set_graphics_mode();
    console.seed_random(1.0);
  }
};

void BM_PrintLineInWorkArea(benchmark::State& state) {
  Bench b;
  const std::string text(80, 'w');
  for (auto _ : state) {
    b.console.move_cursor(8, 1);
    b.console.print_line(text);
  }
  state.SetItemsProcessed(state.iterations() * 80);
  state.SetLabel("characters");
}
BENCHMARK(BM_PrintLineInWorkArea);

void BM_PrintItemsWithScrolling(benchmark::State& state) {
  Bench b;
  b.console.move_cursor(29, 1);
  for (auto _ : state) {
    // Items that do not fit move on; the bottom row scrolls the viewport.
    b.console.print_text("house");
    b.console.print_text(" means : ");
    b.console.print_line("a building for people to live in");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("result lines");
}
BENCHMARK(BM_PrintItemsWithScrolling);

void BM_ClearWorkArea(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.console.clear_work_area();
}
BENCHMARK(BM_ClearWorkArea);

void BM_DrawLineHorizontal(benchmark::State& state) {
  Bench b;
  double y = 300;
  for (auto _ : state) {
    b.console.draw_line(1, y, 640, y);
    y = y >= 450 ? 300 : y + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawLineHorizontal);

void BM_DrawLineDiagonal(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.console.draw_line(-20, 500, 700, -30);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawLineDiagonal);

void BM_AnimationStep(benchmark::State& state) {
  Bench b;
  int colour_counter = 0;
  double line_y = 0;
  for (auto _ : state) {
    b.console.animation_step(colour_counter, line_y);
    if (colour_counter == 15) colour_counter = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnimationStep);

// The lines of the entries a dictionary scan passes over in one read block, per line, by the
// vector path of the run's draws (0 portable, 2 AVX2, 3 AVX-512; one the processor lacks runs
// the next narrower).
void BM_AnimationSteps(benchmark::State& state) {
  Bench b;
  b.console.set_vector_path(lexideck::console::VectorPath(state.range(0)));
  int colour_counter = 0;
  double line_y = 0;
  const auto lines = static_cast<std::uint64_t>(state.range(1));
  for (auto _ : state) b.console.animation_steps(lines, colour_counter, line_y);
  state.SetItemsProcessed(state.iterations() * state.range(1));
}
// 26: the entries between two that may match, for a typed word's letter; 1400: a read block's
// entries; 4096: the longest run between two looks at the clock; 100000: many runs.
BENCHMARK(BM_AnimationSteps)->ArgsProduct({{0, 2, 3}, {1, 26, 1400, 4096, 100000}});

// The processor time of this thread so far, in seconds.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A lookup of the last entry of a generated dictionary of 100 MB held in memory, as the data
// tool does it and as the search screen does it, drawing the line of every entry; by each vector
// path for the field reader's scans and the console's draws alike (0 portable, 2 AVX2,
// 3 AVX-512). Each iteration runs the two in turn, so a change in the machine's speed falls on
// both; the counters are their processor times and `screen_over_tool`, whose goal is at most 1.2.
void BM_Lookup(benchmark::State& state) {
  namespace fs = std::filesystem;
  static const auto dictionary = [] {
    const char* dir = std::getenv("TMPDIR");
    const fs::path path = fs::path(dir != nullptr ? dir : "/tmp") / "lexideck-console-bench-100mb.dic";
    return lexideck::bench::generate_dictionary(path.string(), 100 * 1024 * 1024);
  }();
  static const std::string bytes = [] {
    std::ifstream in(dictionary.path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  const auto path = lexideck::console::VectorPath(state.range(0));
  const std::string_view word = dictionary.last_word;
  const auto look_up = [&](bool screen) {
    Bench b;
    b.console.set_vector_path(path);
    int colour_counter = 0;
    double line_y = 0;
    lexideck::fieldfile::MemorySource source(bytes);
    lexideck::fieldfile::FieldReader reader(
        source, {lexideck::fieldfile::ReaderOptions::kDefaultBlockSize,
                 lexideck::fieldfile::runnable_scan_path(path)});
    const lexideck::fieldfile::LookupScan scan(word, lexideck::fieldfile::runnable_scan_path(path));
    for (;;) {
      const std::uint64_t passed = scan.skip_entries(reader);
      if (screen) {
        b.console.animation_steps(passed, colour_counter, line_y);
        b.console.animation_step(colour_counter, line_y);
        if (colour_counter == 15) colour_counter = 0;
      }
      const bool match = lexideck::datafiles::entry_matches(reader.read_field_view(), word);
      const std::string_view meaning = reader.read_field_view();
      if (match) return meaning == dictionary.last_meaning;
    }
  };
  double tool = 0;
  double screen = 0;
  for (auto _ : state) {
    const double start = thread_seconds();
    const bool tool_found = look_up(false);
    const double between = thread_seconds();
    const bool screen_found = look_up(true);
    screen += thread_seconds() - between;
    tool += between - start;
    if (!tool_found || !screen_found) state.SkipWithError("the lookup found another meaning");
  }
  const double runs = double(state.iterations());
  state.counters["tool_ms"] = tool / runs * 1000;
  state.counters["screen_ms"] = screen / runs * 1000;
  state.counters["screen_over_tool"] = screen / tool;
}
BENCHMARK(BM_Lookup)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// What a terminal back-end pays to read the whole graphics screen back as text.
void BM_RecoverWholeScreen(benchmark::State& state) {
  Bench b;
  for (int row = 1; row <= 16; ++row) {
    b.console.move_cursor(row, 1);
    b.console.print_text(std::string(80, char('A' + row)));
  }
  int colour_counter = 0;
  double line_y = 0;
  for (int i = 0; i < 200; ++i) {
    b.console.animation_step(colour_counter, line_y);
    if (colour_counter == 15) colour_counter = 0;
  }
  for (auto _ : state) {
    int glyphs = 0;
    for (int row = 1; row <= kGraphicsRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        glyphs += b.console.recover_cell(row, column).has_value();
      }
    }
    benchmark::DoNotOptimize(glyphs);
  }
  state.SetItemsProcessed(state.iterations() * kGraphicsRows * kColumns);
  state.SetLabel("cells");
}
BENCHMARK(BM_RecoverWholeScreen);

// One frame of the idle wait: a batch of steps, each with its poll, then a present.
void BM_IdleWaitFrame(benchmark::State& state) {
  Bench b;
  int colour_counter = 0;
  double line_y = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.display.append({lexideck::console::headless::idle(kIdleStepsPerFrame - 1),
                      lexideck::console::headless::key("x")});
    state.ResumeTiming();
    benchmark::DoNotOptimize(b.console.idle_wait(colour_counter, line_y));
  }
  state.SetItemsProcessed(state.iterations() * kIdleStepsPerFrame);
  state.SetLabel("steps");
}
BENCHMARK(BM_IdleWaitFrame);

}  // namespace

BENCHMARK_MAIN();
