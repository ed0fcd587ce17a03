// One lookup through the program's dictionary search screen, headless (one animation line drawn
// per entry read), as a process of its own so that lookup_speed can time it and read its peak
// resident size beside `lexideck-dict lookup`'s.
//
//   app_lookup_bench DIR DICTIONARY WORD MEANING
//
// Writes DIR/ldeck.dat naming DICTIONARY (a name in DIR) for both directions, looks WORD up
// (menu choice 1, the word, Enter, y) and exits 0 when the result row shows WORD " means : "
// MEANING, 1 otherwise.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program.hpp"
#include "charset/cp437.hpp"
#include "console/console.hpp"
#include "console/headless/headless_display.hpp"
#include "console/key_queue.hpp"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s DIR DICTIONARY WORD MEANING\n", argv[0]);
    return 2;
  }
  const std::string dictionary = argv[2];
  const std::string word = argv[3];
  const std::string meaning = argv[4];
  std::filesystem::current_path(argv[1]);
  // Written only when it changes: writing a file costs more than a lookup in a small dictionary
  // (a few milliseconds here), and is no part of what is timed.
  const std::string configuration =
      "Bench\r\nMark\r\n" + dictionary + "\r\n" + dictionary + "\r\n";
  std::ifstream written("ldeck.dat", std::ios::binary);
  const std::string present{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  if (present != configuration) std::ofstream("ldeck.dat", std::ios::binary) << configuration;

  using console::headless::key;
  // The script ends at the result's key wait, which leaves the result on the screen.
  console::headless::HeadlessDisplay display(console::headless::script(
      {{key("1")}, console::headless::typed(word),
       {key(console::ordinary_key(console::kKeyEnter)), key("y")}}));
  console::Console console(display, display.clock());
  fieldfile::ChannelTable channels;
  QuietPlatform platform;
  app::AppState state;
  app::Session session{state, console, channels, platform};
  try {
    app::run_program(session);
  } catch (const console::headless::ScriptSpent&) {
  }

  const std::string expected = charset::cp437_to_utf8(word + " means : " + meaning);
  std::string shown = console::headless::trimmed_row(console, 8);
  if (console.mode() != console::Mode::graphics) shown.clear();
  if (shown != expected) {
    std::fprintf(stderr, "the search screen showed \"%s\" instead of \"%s\"\n", shown.c_str(),
                 expected.c_str());
    return 1;
  }
  return 0;
}
