// `lexideck` in a terminal, end to end: the program runs in tmux at 80x30 on the sample data, and
// the tests read the pane's rows (and colours) the way a person would see them.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "charset/cp437.hpp"
#include "output_check.hpp"
#include "tmux_session.hpp"

namespace lexideck::console::terminal {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::foreign_controls;
using testing::run_program;
using testing::TmuxSession;

const std::string kProgram = LEXIDECK_PROGRAM;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string repeated(std::string_view utf8, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += utf8;
  return out;
}

const std::string kShade = "\u2593";
const std::string kBlock = "\u2588";

// A copy of the sample data in a directory of the test's own, and tmux running a shell there.
class LexideckInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    directory = fs::temp_directory_path() / ("lexideck_terminal_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    for (const auto& entry : fs::directory_iterator(fs::path(LEXIDECK_SOURCE_DIR) / "data/sample")) {
      fs::copy_file(entry.path(), directory / entry.path().filename());
    }
    tmux = std::make_unique<TmuxSession>(directory);
  }

  void TearDown() override {
    if (HasFailure() && tmux) std::cerr << tmux->dump();
    tmux.reset();
    fs::remove_all(directory);
  }

  // Starts lexideck from the shell, its process number in `pid`; the shell saves the terminal's
  // modes before and after in the files `before` and `after`.
  void start(const std::string& arguments = "--terminal") {
    // The trap keeps the shell going when lexideck dies of SIGINT (it would take that as the
    // user's Ctrl-C and drop the rest of the line); lexideck itself starts with the default.
    tmux->run("clear; trap : INT; ulimit -c 0; stty -g > before; sh -c 'echo $$ > pid; exec " +
              kProgram + " " + arguments + "'; echo $? > status; stty -g > after");
  }

  bool menu_shown() const { return tmux->wait_for_row(14, "     5 - End"); }

  int exit_status() const {
    const std::string text = file_text(directory / "status");
    return text.empty() ? -1 : std::stoi(text);
  }

  pid_t program_pid() const { return static_cast<pid_t>(std::stol(file_text(directory / "pid"))); }

  bool modes_restored() const {
    const std::string before = file_text(directory / "before");
    return !before.empty() && before == file_text(directory / "after");
  }

  fs::path directory;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(LexideckInTmux, MenuOnTheAlternateScreen) {
  start();
  ASSERT_TRUE(menu_shown());
  EXPECT_TRUE(tmux->row(1).starts_with("               Lexideck ver.1.0 "));
  EXPECT_EQ(tmux->row(4), repeated("\u2594", 80)) << "the frame line, at the top of row 4";
  EXPECT_EQ(tmux->row(6), "     1 - English to Dutch");
  EXPECT_EQ(tmux->row(8), "     2 - Dutch to English");
  EXPECT_EQ(tmux->row(10), "     3 - Help");
  EXPECT_EQ(tmux->row(12), "     4 - Info");
  EXPECT_EQ(tmux->format("#{alternate_on}"), "1");
  EXPECT_EQ(tmux->format("#{cursor_flag}"), "0") << "no cursor while the program runs";
  // The band of animation lines, rows 19 to 29, is drawn in block elements.
  EXPECT_TRUE(tmux->wait_until([&] { return !tmux->row(24).empty(); }));
  EXPECT_EQ(tmux->row(30), "");
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

TEST_F(LexideckInTmux, MenuAndExitPictureInTheirColours) {
  start();
  ASSERT_TRUE(menu_shown());
  const auto menu = tmux->rows(true);
  EXPECT_NE(menu[0].find("\x1b[37m"), std::string::npos) << "title in light grey: " << menu[0];
  EXPECT_NE(menu[3].find("\x1b[34m"), std::string::npos) << "frame line in blue: " << menu[3];
  tmux->keys({"5"});
  ASSERT_TRUE(tmux->wait_for_prompt());
  const auto picture = tmux->rows(true);
  EXPECT_TRUE(picture[0].starts_with("\x1b[34m\x1b[40m" + kShade)) << "blue on black shade";
  EXPECT_NE(picture[3].find("\x1b[31m" + kBlock), std::string::npos) << "red panel";
  EXPECT_NE(picture[3].find("\x1b[93m\x1b[41mLexi deck - 1"), std::string::npos)
      << "yellow on red: " << picture[3];
}

TEST_F(LexideckInTmux, ALookup) {
  start();
  ASSERT_TRUE(menu_shown());
  tmux->keys({"1"});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
  EXPECT_EQ(tmux->row(6), "English to Dutch");
  tmux->type("hou");
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word : hou"));
  tmux->keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_row(10, "Is This correct ? y/n"));
  tmux->keys({"y"});
  ASSERT_TRUE(tmux->wait_for_row(8, "hou means : huis, woning"));
  EXPECT_EQ(tmux->row(6), "Looking for word");
  tmux->keys({"Space"});
  ASSERT_TRUE(menu_shown());
  EXPECT_EQ(tmux->row(8), "     2 - Dutch to English");
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

TEST_F(LexideckInTmux, KeysOfTheTerminalArriveAsPcKeys) {
  start();
  ASSERT_TRUE(menu_shown());
  tmux->keys({"2"});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
  // Word entry echoes every key string, each at its own column: an extended key as the blank
  // of code 0 and its scan code's character, which the next key's echo overwrites. So: the
  // left arrow's blank, Ctrl-Z's arrow glyph over its K, Alt-A's blank, the e acute over its
  // scan code 30.
  tmux->keys({"Left"});
  tmux->keys({"C-z"});
  tmux->keys({"M-a"});
  tmux->type("\u00e9");
  const std::string expected = "Enter word :  " + charset::cp437_to_utf8("\x1a") + " " +
                               charset::cp437_to_utf8("\x82");
  EXPECT_TRUE(tmux->wait_for_row(8, expected)) << "wanted " << expected;
  tmux->keys({"Escape"});
  ASSERT_TRUE(menu_shown());
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

TEST_F(LexideckInTmux, HelpPages) {
  start();
  ASSERT_TRUE(menu_shown());
  tmux->keys({"3"});
  ASSERT_TRUE(tmux->wait_for_row(6, "                          Lexideck help - page 1 of 2"));
  EXPECT_EQ(tmux->row(8), "  1   look up a word of the first language in the second");
  EXPECT_EQ(tmux->row(16), "                          Right arrow: next page    Esc: menu");
  tmux->keys({"Right"});
  ASSERT_TRUE(tmux->wait_for_row(6, "                          Lexideck help - page 2 of 2"));
  EXPECT_EQ(tmux->row(16), "                          Left arrow: previous page    Esc: menu");
  tmux->keys({"Left"});
  ASSERT_TRUE(tmux->wait_for_row(6, "                          Lexideck help - page 1 of 2"));
  tmux->keys({"Escape"});
  ASSERT_TRUE(tmux->wait_for_row(6, "     1 - English to Dutch"));
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

TEST_F(LexideckInTmux, InformationScreen) {
  start();
  ASSERT_TRUE(menu_shown());
  tmux->keys({"4"});
  ASSERT_TRUE(tmux->wait_for_row(6, std::string(30, ' ') + "LexiDeck ver 1.0"));
  EXPECT_EQ(tmux->row(8), std::string(37, ' ') + "by");
  EXPECT_EQ(tmux->row(10), std::string(32, ' ') + "ORVANEX-LABS");
  EXPECT_EQ(tmux->row(13), "ORVANEX-LABS" + std::string(39 - 12, ' ') + std::string(12, ' ') +
                               "Free memory :");
  EXPECT_EQ(tmux->row(14), "Tarrow Street 4");
  EXPECT_TRUE(tmux->row(15).starts_with("Quellenburg" + std::string(39 - 11 + 11, ' ') + " "));
  EXPECT_TRUE(tmux->row(15).ends_with(" bytes"));
  EXPECT_EQ(tmux->row(16), "Veldoria (europe)");
  tmux->keys({"x"});
  ASSERT_TRUE(tmux->wait_for_row(6, "     1 - English to Dutch"));
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

TEST_F(LexideckInTmux, ExitPictureStaysWithThePromptOnRow23) {
  start();
  ASSERT_TRUE(menu_shown());
  tmux->keys({"5"});
  ASSERT_TRUE(tmux->wait_for_prompt());
  EXPECT_EQ(exit_status(), 0);
  EXPECT_EQ(tmux->format("#{alternate_on}"), "0") << "on the normal screen";
  EXPECT_EQ(tmux->cursor_row(), 23);
  const auto rows = tmux->rows();
  for (int row : {1, 2, 3, 19, 22}) EXPECT_EQ(rows[std::size_t(row - 1)], repeated(kShade, 80)) << row;
  const std::string side = repeated(kShade, 19);
  const std::string right = repeated(kShade, 21);
  EXPECT_EQ(rows[3], side + repeated(kBlock, 13) + "Lexi deck - 1" + repeated(kBlock, 14) + right);
  EXPECT_EQ(rows[4], side + repeated(kBlock, 40) + right);
  EXPECT_EQ(rows[9], side + repeated("\u2500", 40) + right);
  EXPECT_EQ(rows[11], side + repeated(kBlock, 13) + "See you later" + repeated(kBlock, 14) + right);
  EXPECT_EQ(rows[22], "$");
  EXPECT_EQ(rows[23], "");
  EXPECT_TRUE(modes_restored());
}

TEST_F(LexideckInTmux, FatalErrorExitLeavesItsLinesReadable) {
  write_file(directory / "ldeck.dat", "English\r\nDutch\r\nmissing.dic\r\nnld-eng.dic\r\n");
  start();
  ASSERT_TRUE(menu_shown());
  tmux->keys({"1"});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
  tmux->keys({"a", "Enter"});
  ASSERT_TRUE(tmux->wait_for_row(10, "Is This correct ? y/n"));
  tmux->keys({"y"});
  ASSERT_TRUE(tmux->wait_for_prompt());
  EXPECT_EQ(tmux->row(1), "Error in Lexi deck");
  EXPECT_EQ(tmux->row(2), "missing.dic");
  EXPECT_TRUE(tmux->row(3).starts_with("You are out of the program Lexi-deck "));
  EXPECT_EQ(tmux->row(4), "");
  EXPECT_EQ(tmux->row(5), "$");
  EXPECT_EQ(tmux->cursor_row(), 5);
  EXPECT_EQ(exit_status(), 0);
  EXPECT_TRUE(modes_restored());
}

TEST_F(LexideckInTmux, StartUpReportIsOrdinaryOutputAndItsKeyIsNotEchoed) {
  fs::remove(directory / "ldeck.dat");
  start();
  // The report starts with a line end, under the cleared screen's first row.
  ASSERT_TRUE(tmux->wait_for_row(4, "Hit any key to return to system"));
  EXPECT_EQ(tmux->format("#{alternate_on}"), "0");
  EXPECT_TRUE(tmux->row(2).starts_with("File not found in line 0 of module LDECK1   at address "));
  // Keys typed before the wait begins are dropped, so type until one ends it.
  ASSERT_TRUE(tmux->wait_until([&] {
    tmux->keys({"q"});
    return tmux->wait_for_prompt(std::chrono::milliseconds(300));
  }));
  EXPECT_EQ(tmux->row(4), "Hit any key to return to system") << "no key is echoed";
  EXPECT_EQ(tmux->row(5), "$");
  EXPECT_EQ(exit_status(), 0);
  EXPECT_TRUE(modes_restored());
}

TEST_F(LexideckInTmux, TooSmallATerminalAsksForMoreRoomUntilResized) {
  start();
  ASSERT_TRUE(menu_shown());
  tmux->resize(60, 20);
  EXPECT_TRUE(tmux->wait_until([&] {
    for (const std::string& line : tmux->rows()) {
      if (line.find("80 x 30") != std::string::npos) return true;
    }
    return false;
  }));
  tmux->resize(100, 34);
  // Centred in the larger terminal: two rows down, ten columns in.
  EXPECT_TRUE(tmux->wait_until([&] { return tmux->row(16) == std::string(10, ' ') + "     5 - End"; }));
  tmux->resize(80, 30);
  ASSERT_TRUE(menu_shown());
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

TEST_F(LexideckInTmux, EveryByteAsDataReachesTheTerminalAsAGlyph) {
  // One meaning with every byte a quoted field can hold, one holding the double quote; code 0
  // and code 26 cannot be data in a field, so they are typed (an arrow key, Ctrl-Z).
  std::string all;
  for (int code = 1; code < 256; ++code) {
    if (code != 26 && code != 34) all += static_cast<char>(code);
  }
  write_file(directory / "bytes.dic", "q,\"" + all + "\"\r\nw,x\"y\r\n");
  write_file(directory / "ldeck.dat", "English\r\nDutch\r\nbytes.dic\r\nbytes.dic\r\n");
  const std::string title = tmux->format("#{pane_title}");
  start();
  ASSERT_TRUE(menu_shown());
  tmux->record_output(directory / "output");
  for (const char* word : {"q", "w"}) {
    tmux->keys({"1"});
    ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
    tmux->keys({word, "Enter"});
    ASSERT_TRUE(tmux->wait_for_row(10, "Is This correct ? y/n"));
    tmux->keys({"y"});
    // The meaning's control codes act (one clears the screen, one goes home), so only the end
    // of the scan is waited for: the menu after the next key.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux->keys({"x"});
    ASSERT_TRUE(menu_shown());
  }
  tmux->keys({"1"});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
  tmux->keys({"Left", "C-z", "\""});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :  " + charset::cp437_to_utf8("\x1a") + "\""));
  tmux->keys({"Escape"});
  ASSERT_TRUE(menu_shown());
  tmux->keys({"5"});
  ASSERT_TRUE(tmux->wait_for_prompt());
  tmux->stop_recording();

  const std::string output = file_text(directory / "output");
  ASSERT_GT(output.size(), 1000u);
  EXPECT_EQ(foreign_controls(output), "");
  // Codes 14 to 25 and 27 follow a clearing code 12 and a line end 13 in the meaning: they
  // are the first glyphs on their row, one run of output.
  std::string run;
  for (int code = 14; code <= 25; ++code) run += static_cast<char>(code);
  run += '\x1b';
  EXPECT_NE(output.find(charset::cp437_to_utf8(run)), std::string::npos);
  EXPECT_EQ(tmux->format("#{pane_title}"), title) << "the window title is untouched";
  EXPECT_TRUE(modes_restored());
}

struct WayOut {
  const char* name;
  int signal_number;  // sent from outside once the menu shows; 0: the keys below end it
  const char* keys;
  int status;  // as the shell reports it; -2 for any failure
};

const WayOut kWaysOut[] = {
    {"normal end", 0, "5", 0},
    {"SIGTERM", SIGTERM, "", 128 + SIGTERM},
    {"SIGHUP", SIGHUP, "", 128 + SIGHUP},
    {"SIGINT", SIGINT, "", 128 + SIGINT},
    {"SIGQUIT", SIGQUIT, "", 128 + SIGQUIT},
    // Under AddressSanitizer its report ends the program after the terminal is restored.
    {"crash", SIGSEGV, "", LEXIDECK_SANITIZED ? -2 : 128 + SIGSEGV},
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class LexideckWayOut : public LexideckInTmux, public ::testing::WithParamInterface<WayOut> {};

TEST_P(LexideckWayOut, GivesTheTerminalBackAsItWas) {
  const WayOut& way = GetParam();
  start();
  ASSERT_TRUE(menu_shown());
  if (way.signal_number != 0) ::kill(program_pid(), way.signal_number);
  if (*way.keys != 0) tmux->keys({way.keys});
  ASSERT_TRUE(tmux->wait_for_prompt());
  if (way.status == -2) {
    EXPECT_NE(exit_status(), 0);
  } else {
    EXPECT_EQ(exit_status(), way.status);
  }
  EXPECT_TRUE(modes_restored()) << file_text(directory / "before") << " / "
                                << file_text(directory / "after");
  EXPECT_EQ(tmux->format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux->format("#{cursor_flag}"), "1") << "the cursor shows again";
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, LexideckWayOut, ::testing::ValuesIn(kWaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != 0; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(LexideckCommandLine, NeedsATerminalAndKnowsItsOptions) {
  const fs::path err = fs::temp_directory_path() / ("lexideck_no_terminal_" + std::to_string(::getpid()));
  // A session of its own has no controlling terminal, and standard input is /dev/null.
  const CommandResult no_terminal =
      run_program({"setsid", "-w", "sh", "-c", "exec " + kProgram + " --terminal 2> '" + err.string() + "'"});
  EXPECT_EQ(no_terminal.status, 1);
  EXPECT_NE(file_text(err).find("needs a terminal"), std::string::npos) << file_text(err);
  fs::remove(err);

  EXPECT_EQ(run_program({kProgram, "--help"}).status, 0);
  EXPECT_EQ(run_program({kProgram, "--version"}).status, 0);
  EXPECT_EQ(run_program({"sh", "-c", "exec " + kProgram + " --bogus 2>/dev/null"}).status, 2);
}

}  // namespace
}  // namespace lexideck::console::terminal
