// The whole program on the headless display, for end-to-end tests: a temporary working
// directory with the data files a test writes, scripted keys, a fixed seed, and a platform that
// records what the program asks of it. A test that fails leaves its screen behind as a PNG.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/program.hpp"
#include "screen_state/session.hpp"
#include "console/console.hpp"
#include "console/headless/headless_display.hpp"
#include "console/key_queue.hpp"
#include "could_not.hpp"
#include "failure.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::app::testing {

using console::headless::idle;
using console::headless::key;
using console::headless::KeyScript;
using console::headless::script;
using console::headless::typed;

inline const std::string kEnter = console::ordinary_key(console::kKeyEnter);
inline const std::string kEsc = console::ordinary_key(console::kKeyEsc);
inline const std::string kBackspace = console::ordinary_key(console::kKeyBackspace);
inline const std::string kLeft = console::extended_key(console::kScanLeft);
inline const std::string kRight = console::extended_key(console::kScanRight);
inline const std::string kUp = console::extended_key(console::kScanUp);

inline const std::string kTitle =
    std::string(15, ' ') + "Lexideck ver.1.0 (C) ORVANEX-LABS 1991";

inline KeyScript keys(std::initializer_list<std::string> key_strings) {
  KeyScript out;
  for (const std::string& k : key_strings) out.push_back(key(k));
  return out;
}

// Records what the program asks of the platform; answers as told.
class FakePlatform final : public Platform {
 public:
  std::vector<std::string> commands;
  std::string standard_output;
  bool terminals = true;
  bool output_is_terminal = true;
  int pauses = 0;
  std::int64_t memory = 512;
  std::string failing_command;  // this command throws Failure 5, as an interpreter that won't start

  void run_command(std::string_view command) override {
    commands.emplace_back(command);
    if (command == failing_command) throw Failure(FailureNumber::kIllegalFunctionCall);
  }
  void write_standard_output(std::string_view bytes) override { standard_output += bytes; }
  bool standard_streams_are_terminals() const override { return terminals; }
  bool standard_output_is_terminal() const override { return output_is_terminal; }
  void pause(std::chrono::milliseconds) override { ++pauses; }
  std::int64_t free_memory() const override { return memory; }
};

// The headless display, recording the foreground (the colour of the line just drawn) at every
// poll, able to fail a chosen poll as a broken keyboard would (by its number, or where the
// program's state says it is), and to run an action at a chosen poll (throw an end request,
// raise a signal).
class ProbeDisplay final : public console::Display {
 public:
  console::headless::HeadlessDisplay inner;
  const console::Console* console = nullptr;
  std::vector<int> poll_colours;
  std::set<int> failing_polls;  // counted from 1
  // Asked before each poll: the poll fails when it says so. Tests that mean a place in the
  // program (the first poll after a result is shown) say it here, not by counting polls.
  std::function<bool()> fail_poll_when;
  std::map<int, std::function<void()>> poll_actions;  // counted from 1, before the poll

  void mode_changed(const console::Console& c, console::Mode previous) override {
    inner.mode_changed(c, previous);
  }
  void present(const console::Console& c) override { inner.present(c); }
  void pump_keys(console::KeyQueue& queue) override {
    poll_colours.push_back(console->foreground());
    if (const auto action = poll_actions.find(static_cast<int>(poll_colours.size()));
        action != poll_actions.end()) {
      action->second();
    }
    if (failing_polls.contains(static_cast<int>(poll_colours.size())) ||
        (fail_poll_when && fail_poll_when())) {
      throw Failure(FailureNumber::kDeviceIoError);
    }
    inner.pump_keys(queue);
  }
  void wait_until(console::Clock::time_point deadline, console::KeyQueue& queue) override {
    inner.wait_until(deadline, queue);
  }
  void discard_pending_input() override { inner.discard_pending_input(); }
  void bell() override { inner.bell(); }
  void program_ended(const console::Console& c) override { inner.program_ended(c); }
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    display.console = &console;
    display.inner.clock().set_seconds_since_midnight(45296.78);
    previous_directory_ = std::filesystem::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    test_name_ = name;
    directory_ = std::filesystem::temp_directory_path() /
                 ("lexideck-app-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
  }

  ~ProgramTest() override {
    std::filesystem::current_path(previous_directory_);
    std::filesystem::remove_all(directory_);
  }

  void TearDown() override {
    if (!HasFailure()) return;
    std::filesystem::create_directories(LEXIDECK_FAILED_SCREENS);
    const std::string path = std::string(LEXIDECK_FAILED_SCREENS) + "/" + test_name_ + ".png";
    try {
      console::headless::write_png(console, path);
      std::cerr << "screen left in " << path << "\n";
    } catch (const CouldNot& why) {
      std::cerr << "no screen left: " << why.what() << "\n";
    }
  }

  // --- Data files (bytes as given; CP437) ---

  static void write_file(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Each field on its own CR LF line, quoted when it holds a comma.
  static std::string lines(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& field : fields) {
      out += field.find(',') == std::string::npos ? field : "\"" + field + "\"";
      out += "\r\n";
    }
    return out;
  }

  static void write_configuration(const std::string& language1 = "English",
                                  const std::string& language2 = "Dutch",
                                  const std::string& dictionary_1to2 = "eng-nld.dic",
                                  const std::string& dictionary_2to1 = "nld-eng.dic") {
    write_file("ldeck.dat", lines({language1, language2, dictionary_1to2, dictionary_2to1}));
  }

  static void write_dictionary(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> fields;
    for (const auto& [word, meaning] : entries) {
      fields.push_back(word);
      fields.push_back(meaning);
    }
    write_file(name, lines(fields));
  }

  // The usual set: configuration, both dictionaries and a 22-line help file.
  static void write_standard_files() {
    write_configuration();
    write_dictionary("eng-nld.dic", {{"cat", "kat"}, {"house", "huis"}, {"hour", "uur"}});
    write_dictionary("nld-eng.dic", {{"kat", "cat"}, {"huis", "house"}, {"uur", "hour"}});
    std::vector<std::string> help;
    for (int i = 1; i <= 22; ++i) help.push_back("help line " + std::to_string(i));
    write_file("ldeck1.hlp", lines(help));
  }

  // --- Running ---

  // Runs the program on the script. The exit status, or nothing when the script ran out first
  // (the program was still waiting for a key).
  std::optional<int> run(const KeyScript& keys) {
    display.inner.append(keys);
    try {
      return run_program(session).exit_status;
    } catch (const console::headless::ScriptSpent&) {
      return std::nullopt;
    }
  }

  // --- Looking at the screen ---

  std::string row(int r) const { return console::headless::trimmed_row(console, r); }
  std::optional<console::CellGlyph> glyph(int r, int c) const { return console.recover_cell(r, c); }
  // The colour of the text in a graphics cell (0 for a blank one, -1 when it is not one glyph).
  int colour(int r, int c) const {
    const auto g = glyph(r, c);
    return g ? g->colour : -1;
  }
  // True when every non-blank cell of the row from `first` to `last` shows `expected`.
  bool text_colour(int r, int first, int last, int expected) const {
    for (int c = first; c <= last; ++c) {
      const auto g = glyph(r, c);
      if (!g) return false;
      if (g->character != ' ' && g->colour != expected) return false;
    }
    return true;
  }
  const console::TextCell& cell(int r, int c) const { return console.screen().cell(r, c); }

  // The title and the menu as start-up and every menu leave them.
  void expect_menu(std::string_view first = "English", std::string_view second = "Dutch") const {
    EXPECT_EQ(row(1), kTitle);
    EXPECT_EQ(row(6), "     1 - " + std::string(first) + " to " + std::string(second));
    EXPECT_EQ(row(8), "     2 - " + std::string(second) + " to " + std::string(first));
    EXPECT_EQ(row(10), "     3 - Help");
    EXPECT_EQ(row(12), "     4 - Info");
    EXPECT_EQ(row(14), "     5 - End");
    for (int r : {5, 7, 9, 11, 13, 15, 16}) EXPECT_EQ(row(r), "") << "row " << r;
  }

  ProbeDisplay display;
  console::Console console{display, display.inner.clock()};
  fieldfile::ChannelTable channels;
  FakePlatform platform;
  AppState state;
  Session session{state, console, channels, platform};

 private:
  std::filesystem::path previous_directory_;
  std::filesystem::path directory_;
  std::string test_name_;
};

}  // namespace lexideck::app::testing
