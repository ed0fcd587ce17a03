// `lexideck` in a terminal, end to end: the program runs in tmux at 80x30 on the sample data, and
// the tests read the pane's rows (and colours) the way a person would see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "charset/code_page.hpp"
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

void copy_sample_data(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(fs::path(LEXIDECK_SOURCE_DIR) / "data/sample")) {
    fs::copy_file(entry.path(), directory / entry.path().filename());
  }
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
    // The tmux socket lives in the directory: its path must stay short.
    if (name.size() > 40) name = name.substr(name.size() - 40);
    directory = fs::temp_directory_path() / ("lexideck_terminal_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    copy_sample_data(directory);
    tmux = std::make_unique<TmuxSession>(directory);
  }

  void TearDown() override {
    if (HasFailure() && tmux) std::cerr << tmux->dump();
    tmux.reset();
    fs::remove_all(directory);
  }

  // Starts lexideck from the shell, its process number in `pid`; the shell saves the terminal's
  // modes before and after in the files `before` and `after`.
  // `environment`: NAME=value words put before the program.
  void start(const std::string& arguments = "--terminal", const std::string& environment = "") {
    // The trap keeps the shell going when lexideck dies of SIGINT (it would take that as the
    // user's Ctrl-C and drop the rest of the line); lexideck itself starts with the default.
    tmux->run("clear; trap : INT; ulimit -c 0; stty -g > before; sh -c 'echo $$ > pid; exec env " +
              environment + " " + kProgram + " " + arguments +
              "'; echo $? > status; stty -g > after");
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

// A set in another code page, under a UTF-8 locale: the menu in the set's script, a word typed in
// it echoed and looked up both ways, and the exit picture's lines and shades as on page 437.
struct PageSetInTmux {
  const char* name;
  int page;
  const char* language;  // UTF-8, written in the page's bytes
  const char* word;
  const char* meaning;
  const char* typed;
  const char* result;
};

void PrintTo(const PageSetInTmux& set, std::ostream* out) { *out << set.name; }

const PageSetInTmux kPageSets[] = {
    {"Russian", 866, "Русский", "дом", "house, home", "дом", "дом means : house, home"},
    {"Greek", 737, "Ελληνικά", "θάλασσα", "sea", "θάλ", "θάλ means : sea"},
    {"Polish", 852, "Polski", "łódź", "boat", "łódź", "łódź means : boat"},
    {"Turkish", 857, "Türkçe", "ışık", "light", "ışı", "ışı means : light"},
};

class LexideckPageSet : public LexideckInTmux,
                        public ::testing::WithParamInterface<PageSetInTmux> {};

TEST_P(LexideckPageSet, ShowsAndTakesThePagesScript) {
  const PageSetInTmux& set = GetParam();
  const charset::CodePage& page = *charset::find_code_page(set.page);
  write_file(directory / "ldeck.dat", page.from_utf8(std::string(set.language) +
                                                     "\r\nEnglish\r\none.dic\r\ntwo.dic\r\n" +
                                                     std::to_string(set.page) + "\r\n"));
  write_file(directory / "one.dic", page.from_utf8(std::string(set.word) + ",\"" + set.meaning +
                                                   "\"\r\nzz,end\r\n"));
  write_file(directory / "two.dic", page.from_utf8(std::string("house,") + set.word + "\r\n"));
  start();
  ASSERT_TRUE(menu_shown());
  EXPECT_EQ(tmux->row(6), std::string("     1 - ") + set.language + " to English");
  EXPECT_EQ(tmux->row(8), std::string("     2 - English to ") + set.language);
  tmux->keys({"1"});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
  tmux->type(set.typed);
  ASSERT_TRUE(tmux->wait_for_row(8, std::string("Enter word : ") + set.typed)) << "the echo";
  tmux->keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_row(10, "Is This correct ? y/n"));
  tmux->keys({"y"});
  ASSERT_TRUE(tmux->wait_for_row(8, set.result));
  tmux->keys({"Space"});
  ASSERT_TRUE(menu_shown());
  tmux->keys({"2"});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
  tmux->type("house");
  tmux->keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_row(10, "Is This correct ? y/n"));
  tmux->keys({"y"});
  EXPECT_TRUE(tmux->wait_for_row(8, std::string("house means : ") + set.word));
  tmux->keys({"Space"});
  ASSERT_TRUE(menu_shown());
  tmux->keys({"5"});
  ASSERT_TRUE(tmux->wait_for_prompt());
  EXPECT_TRUE(tmux->row(1).starts_with(kShade)) << "the exit picture's shade: " << tmux->row(1);
  EXPECT_EQ(exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, LexideckPageSet, ::testing::ValuesIn(kPageSets),
                         [](const ::testing::TestParamInfo<PageSetInTmux>& info) {
                           return std::string(info.param.name);
                         });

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

TEST_F(LexideckInTmux, StartUpReportsKeyWaitStaysWithoutEchoAfterAStopAndFg) {
  fs::remove(directory / "ldeck.dat");
  start();
  ASSERT_TRUE(tmux->wait_for_row(4, "Hit any key to return to system"));
  // Stopped from outside, the shell takes the terminal back and sets its own modes.
  ::kill(program_pid(), SIGTSTP);
  ASSERT_TRUE(tmux->wait_for_text("Stopped")) << "the shell reports the stopped job";
  // The shell goes on with the rest of the command line; then the program comes back.
  ASSERT_TRUE(tmux->wait_until([&] { return !file_text(directory / "after").empty(); }));
  ASSERT_TRUE(tmux->wait_for_row(tmux->cursor_row(), "$"));
  tmux->run("fg");
  const std::string tty = tmux->format("#{pane_tty}");
  EXPECT_TRUE(tmux->wait_until([&] {
    return run_program({"stty", "-F", tty}).output.find("-icanon") != std::string::npos;
  })) << "the program sets its modes again";
  const int row = tmux->cursor_row();
  tmux->keys({"q"});
  EXPECT_TRUE(tmux->wait_for_prompt()) << "one key ends the wait, without Enter";
  EXPECT_EQ(tmux->row(row).find('q'), std::string::npos) << "and is not echoed: " << tmux->row(row);
  // The rest of the command line ran while the program was stopped: it found the shell's modes.
  EXPECT_TRUE(modes_restored());
}

TEST_F(LexideckInTmux, AStopAtTheMenuGivesTheShellItsScreenAndFgRedrawsTheMenu) {
  start();
  ASSERT_TRUE(menu_shown());
  ::kill(program_pid(), SIGTSTP);
  ASSERT_TRUE(tmux->wait_until([&] { return !file_text(directory / "after").empty(); }));
  EXPECT_TRUE(modes_restored()) << "the shell has its modes while the program is stopped";
  EXPECT_EQ(tmux->format("#{alternate_on}"), "0");
  ASSERT_TRUE(tmux->wait_for_row(tmux->cursor_row(), "$"));
  tmux->run("fg");
  ASSERT_TRUE(menu_shown());
  EXPECT_EQ(tmux->format("#{alternate_on}"), "1");
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

TEST_F(LexideckInTmux, TooSmallATerminalAsksForMoreRoomUntilResized) {
  start();
  ASSERT_TRUE(menu_shown());
  tmux->resize(60, 20);
  EXPECT_TRUE(tmux->wait_for_text("80 x 30"));
  tmux->resize(100, 34);
  // Centred in the larger terminal: two rows down, ten columns in.
  EXPECT_TRUE(tmux->wait_until([&] { return tmux->row(16) == std::string(10, ' ') + "     5 - End"; }));
  tmux->resize(80, 30);
  ASSERT_TRUE(menu_shown());
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

// Nothing is done blind: a key typed while the notice hides the program waits for the screen.
TEST_F(LexideckInTmux, KeysTypedWhileTheTerminalIsTooSmallActOnceTheScreenIsBack) {
  start();
  ASSERT_TRUE(menu_shown());
  tmux->resize(60, 20);
  ASSERT_TRUE(tmux->wait_for_text("This one is 60 x 20"));
  tmux->keys({"5"});
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(tmux->format("#{alternate_on}"), "1") << "the 5 ended the program unseen";
  tmux->resize(80, 30);
  EXPECT_TRUE(tmux->wait_for_prompt()) << "the held 5 did not act once the menu was back";
  EXPECT_NE(tmux->row(12).find("See you later"), std::string::npos) << tmux->row(12);
  EXPECT_EQ(exit_status(), 0);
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

// The terminal types a user may start it in, each with what its menu must look like.
struct TerminalType {
  const char* name;
  const char* title_colour;  // the title's light grey as tmux reports it; empty: no colours
  const char* frame_line;    // the frame line under the title, in row 4
};

const TerminalType kTerminalTypes[] = {
    {"xterm", "\x1b[37m", "\u2594"},
    {"xterm-256color", "\x1b[37m", "\u2594"},
    {"screen-256color", "\x1b[37m", "\u2594"},
    {"tmux-256color", "\x1b[37m", "\u2594"},
    // The console's font has no thin blocks: the frame line is a box line there.
    {"linux", "\x1b[37m", "\u2500"},
    {"vt100", "", "\u2594"},
    {"vt220", "", "\u2594"},
    {"ansi", "\x1b[37m", "\u2594"},
};

void PrintTo(const TerminalType& type, std::ostream* out) { *out << type.name; }

std::string test_name(const char* name) {
  std::string out;
  for (const char* c = name; *c != 0; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) out += *c;
  }
  return out;
}

class LexideckTerminalType : public LexideckInTmux, public ::testing::WithParamInterface<TerminalType> {};

TEST_P(LexideckTerminalType, ShowsTheMenuInItsColours) {
  const TerminalType& type = GetParam();
  start("--terminal", std::string("TERM=") + type.name);
  ASSERT_TRUE(menu_shown());
  EXPECT_TRUE(tmux->row(1).starts_with("               Lexideck ver.1.0 "));
  EXPECT_EQ(tmux->row(4), repeated(type.frame_line, 80));
  EXPECT_EQ(tmux->row(6), "     1 - English to Dutch");
  EXPECT_EQ(tmux->row(8), "     2 - Dutch to English");
  EXPECT_EQ(tmux->row(10), "     3 - Help");
  EXPECT_EQ(tmux->row(12), "     4 - Info");
  const auto menu = tmux->rows(true);
  if (*type.title_colour != 0) {
    EXPECT_NE(menu[0].find(type.title_colour), std::string::npos) << "title: " << menu[0];
    EXPECT_NE(menu[3].find("\x1b[34m"), std::string::npos) << "blue frame line: " << menu[3];
  } else {
    EXPECT_EQ(menu[3].find("\x1b[3"), std::string::npos) << "no colours: " << menu[3];
    // Without colours the bright half of the animation's colours is bold.
    EXPECT_TRUE(tmux->wait_until([&] {
      const auto band = tmux->rows(true);
      for (int row = 19; row <= 29; ++row) {
        if (band[std::size_t(row - 1)].find("\x1b[1m") != std::string::npos) return true;
      }
      return false;
    })) << "no bold line in the band";
  }
  tmux->keys({"5"});
  ASSERT_TRUE(tmux->wait_for_prompt());
  EXPECT_EQ(exit_status(), 0);
  EXPECT_TRUE(modes_restored());
}

// A whole lookup and the exit picture, each row as it should read: a terminal that says it wraps
// as it writes the last column (ansi) but waits for the next character, as tmux does, must get
// the cursor addressed after a full row instead of being trusted to have wrapped.
TEST_P(LexideckTerminalType, ShowsALookupAndTheExitPictureRowForRow) {
  const TerminalType& type = GetParam();
  start("--terminal", std::string("TERM=") + type.name);
  ASSERT_TRUE(menu_shown());
  tmux->keys({"1"});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
  EXPECT_EQ(tmux->row(6), "English to Dutch");
  tmux->type("hou");
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word : hou"));
  tmux->keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for_row(10, "Is This correct ? y/n"));
  EXPECT_EQ(tmux->row(6), "English to Dutch");
  EXPECT_EQ(tmux->row(7), "");
  tmux->keys({"y"});
  ASSERT_TRUE(tmux->wait_for_row(8, "hou means : huis, woning"));
  EXPECT_EQ(tmux->row(6), "Looking for word");
  for (const int row : {5, 7, 9, 10, 11, 12}) EXPECT_EQ(tmux->row(row), "") << "row " << row;
  EXPECT_TRUE(tmux->row(1).starts_with("               Lexideck ver.1.0 "));
  EXPECT_EQ(tmux->row(4), repeated(type.frame_line, 80));
  tmux->keys({"Space"});
  ASSERT_TRUE(menu_shown());
  EXPECT_EQ(tmux->row(6), "     1 - English to Dutch");
  EXPECT_EQ(tmux->row(8), "     2 - Dutch to English");
  tmux->keys({"5"});
  ASSERT_TRUE(tmux->wait_for_prompt());
  const auto picture = tmux->rows();
  for (int row = 1; row <= 22; ++row) {
    const std::string& line = picture[std::size_t(row - 1)];
    if (row < 4 || row > 18) {
      EXPECT_EQ(line, repeated(kShade, 80)) << "row " << row;
    } else {
      // The panel between the shades, 40 characters: blocks, its texts and the rule.
      const std::string side = repeated(kShade, 19);
      const std::string right = repeated(kShade, 21);
      ASSERT_TRUE(line.starts_with(side) && line.ends_with(right)) << "row " << row << ": " << line;
      const std::string panel = line.substr(side.size(), line.size() - side.size() - right.size());
      EXPECT_EQ(panel.find(kShade), std::string::npos) << "row " << row << ": " << line;
      EXPECT_EQ(std::count_if(panel.begin(), panel.end(),
                              [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }),
                40)
          << "row " << row << ": " << line;
    }
  }
  EXPECT_NE(picture[3].find("Lexi deck - 1"), std::string::npos) << picture[3];
  EXPECT_NE(picture[11].find("See you later"), std::string::npos) << picture[11];
  EXPECT_EQ(picture[22], "$") << "the prompt under the picture, on row 23";
  EXPECT_EQ(tmux->cursor_row(), 23);
  EXPECT_EQ(exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryTerminalType, LexideckTerminalType, ::testing::ValuesIn(kTerminalTypes),
                         [](const ::testing::TestParamInfo<TerminalType>& info) {
                           return test_name(info.param.name);
                         });

// Locales whose character set is not UTF-8, made for the test with localedef (the machine's own
// are left alone).
struct EightBitLocale {
  const char* name;      // as LC_ALL names it
  const char* source;    // localedef -i
  const char* charmap;   // localedef -f; empty: a locale every machine has
};

const EightBitLocale kEightBitLocales[] = {
    {"C", "", ""},
    {"en_US.ISO-8859-1", "en_US", "ISO-8859-1"},
    {"ru_RU.KOI8-R", "ru_RU", "KOI8-R"},
};

void PrintTo(const EightBitLocale& locale, std::ostream* out) { *out << locale.name; }

class LexideckEightBitLocale : public LexideckInTmux,
                               public ::testing::WithParamInterface<EightBitLocale> {};

TEST_P(LexideckEightBitLocale, WritesNoC1BytesAndTakesTypedLettersInTheLocale) {
  const EightBitLocale& locale = GetParam();
  std::string environment = std::string("LC_ALL=") + locale.name;
  if (*locale.charmap != 0) {
    const fs::path locales = directory / "locales";
    fs::create_directories(locales);
    const CommandResult made = run_program({"sh", "-c",
                                            std::string("localedef -i ") + locale.source + " -f " +
                                                locale.charmap + " '" + (locales / locale.name).string() +
                                                "' >/dev/null 2>&1 || test -d '" +
                                                (locales / locale.name).string() + "'"});
    if (made.status != 0) GTEST_SKIP() << "localedef cannot make " << locale.name;
    environment += " LOCPATH=" + locales.string();
  }
  // A word that begins with e grave (CP437 138), for the letter typed in Latin-1.
  write_file(directory / "grave.dic", "\x8A" "cole,school\r\nzz,end\r\n");
  write_file(directory / "ldeck.dat", "English\r\nDutch\r\ngrave.dic\r\ngrave.dic\r\n");
  tmux->record_output(directory / "output");
  start("--terminal", environment);
  ASSERT_TRUE(menu_shown());
  EXPECT_EQ(tmux->row(6), "     1 - English to Dutch");
  EXPECT_TRUE(tmux->row(1).starts_with("               Lexideck ver.1.0 "));
  // The frame line is drawn in the terminal's line drawing set (tmux switches to it with SO).
  EXPECT_NE(tmux->rows(true)[3].find("\x0eoooooooooo"), std::string::npos) << tmux->rows(true)[3];
  if (std::string_view(locale.charmap) == "ISO-8859-1") {
    tmux->keys({"1"});
    ASSERT_TRUE(tmux->wait_for_row(6, "English to Dutch"));
    tmux->keys({"-H", "e8"});  // e grave, as a Latin-1 keyboard sends it
    tmux->keys({"Enter"});
    ASSERT_TRUE(tmux->wait_for_row(10, "Is This correct ? y/n"));
    tmux->keys({"y"});
    EXPECT_TRUE(tmux->wait_until([&] { return tmux->row(8).ends_with(" means : school"); }))
        << "the typed letter is key 138";
    tmux->keys({"x"});
    ASSERT_TRUE(menu_shown());
  }
  tmux->keys({"5"});
  ASSERT_TRUE(tmux->wait_for_prompt());
  tmux->stop_recording();
  EXPECT_EQ(exit_status(), 0);
  const std::string output = file_text(directory / "output");
  ASSERT_GT(output.size(), 1000u);
  for (const char byte : output) {
    const auto code = static_cast<unsigned char>(byte);
    ASSERT_FALSE(code >= 0x80 && code <= 0x9F) << "byte " << unsigned(code) << " written";
  }
  EXPECT_TRUE(modes_restored());
}

INSTANTIATE_TEST_SUITE_P(EveryEightBitLocale, LexideckEightBitLocale,
                         ::testing::ValuesIn(kEightBitLocales),
                         [](const ::testing::TestParamInfo<EightBitLocale>& info) {
                           return test_name(info.param.name);
                         });

// A letter the locale cannot read (UTF-8 typed under LC_ALL=C) gives no key, and the bell says
// it was lost; the letters around it arrive as typed.
TEST_F(LexideckInTmux, ATypedLetterThatGivesNoKeyRingsTheBell) {
  start("--terminal", "LC_ALL=C");
  ASSERT_TRUE(menu_shown());
  tmux->keys({"1"});
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word :"));
  tmux->record_output(directory / "output");
  tmux->type("caf");
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word : caf"));
  // A frame for any bell to go out, so none that belongs to the letters is counted below.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(file_text(directory / "output").find('\a'), std::string::npos) << "no bell for letters";
  tmux->type("\u00e9s");
  ASSERT_TRUE(tmux->wait_for_row(8, "Enter word : cafs"));
  EXPECT_TRUE(tmux->wait_until(
      [&] { return file_text(directory / "output").find('\a') != std::string::npos; }))
      << "no bell for the lost letter";
  tmux->stop_recording();
  tmux->keys({"Escape"});
  ASSERT_TRUE(menu_shown());
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
}

TEST_F(LexideckInTmux, AnUnknownTerminalTypeIsRefusedAtTheMenuWithWhatToDo) {
  start("--terminal 2> err", "TERM=xterm-no-such-kitty");
  ASSERT_TRUE(tmux->wait_for_prompt());
  EXPECT_EQ(exit_status(), 1);
  const std::string error = file_text(directory / "err");
  EXPECT_NE(error.find("'xterm-no-such-kitty' is not known"), std::string::npos) << error;
  EXPECT_NE(error.find("install ncurses-term, or run with TERM=xterm-256color"), std::string::npos)
      << error;
  EXPECT_TRUE(modes_restored());
}

TEST_F(LexideckInTmux, EscTypedAheadOfAKeyDuringAScanStaysTwoKeys) {
  // A long dictionary whose one match is its last entry: the scan outlasts the typing. Short
  // entries that each go through the field rules (a word that begins with a blank is not passed
  // over in place), about a second's scan: 16 million of them in 115 MB, a quarter of that under
  // the sanitizers, which read them about forty times slower.
  {
    std::ofstream out(directory / "long.dic", std::ios::binary);
    const std::string entry = " ab,c\r\n";
    std::string block;
    for (int i = 0; i < 4096; ++i) block += entry;
    for (int i = 0; i < (LEXIDECK_SANITIZED ? 1000 : 4000); ++i) out << block;
    out << "zz,found\r\n";
  }
  write_file(directory / "ldeck.dat", "English\r\nDutch\r\nlong.dic\r\nlong.dic\r\n");
  start();
  ASSERT_TRUE(menu_shown());
  tmux->keys({"1"});
  ASSERT_TRUE(tmux->wait_for_row(6, "English to Dutch"));
  tmux->keys({"z", "z", "Enter"});
  ASSERT_TRUE(tmux->wait_for_row(10, "Is This correct ? y/n"));
  // The y starts the scan at once; the Esc comes during it.
  tmux->keys({"y"});
  tmux->keys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux->keys({"2"});
  const bool still_scanning = tmux->row(8).empty();
  // The result takes the Esc, the menu the 2: word entry the other way round.
  ASSERT_TRUE(tmux->wait_for_row(6, "Dutch to English", std::chrono::seconds(60)));
  EXPECT_TRUE(still_scanning) << "the scan ended before the keys were typed: make it longer";
  tmux->keys({"Escape"});
  ASSERT_TRUE(menu_shown());
  tmux->keys({"5"});
  EXPECT_TRUE(tmux->wait_for_prompt());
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
    // Every other signal whose default action ends the process ends it the same way.
    {"SIGXCPU", SIGXCPU, "", 128 + SIGXCPU},
    {"SIGXFSZ", SIGXFSZ, "", 128 + SIGXFSZ},
    {"SIGALRM", SIGALRM, "", 128 + SIGALRM},
    {"SIGVTALRM", SIGVTALRM, "", 128 + SIGVTALRM},
    {"SIGPROF", SIGPROF, "", 128 + SIGPROF},
    {"SIGUSR1", SIGUSR1, "", 128 + SIGUSR1},
    {"SIGUSR2", SIGUSR2, "", 128 + SIGUSR2},
    {"SIGPWR", SIGPWR, "", 128 + SIGPWR},
    {"SIGSTKFLT", SIGSTKFLT, "", 128 + SIGSTKFLT},
    // A reader gone from a pipe is no reason to end: the program goes on.
    {"SIGPIPE", SIGPIPE, "5", 0},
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
                           return test_name(info.param.name);
                         });

// Start-up needs no screen: without a terminal, a known terminal type or a display server, a
// missing ldeck.dat still gets its report (on standard output) and status 0. Only the switch to
// graphics mode needs a screen, and says so.
struct NoScreenCase {
  const char* what;
  bool with_data;
  const char* command;  // run by sh in the data directory, in a session of its own; $P: lexideck
  int status;
  const char* output;   // in the file out
  const char* error;    // in the file err
};

const NoScreenCase kNoScreenCases[] = {
    {"no terminal", false, "exec $P --terminal </dev/null >out 2>err", 0,
     "File not found in line 0 of module LDECK1   at address ", ""},
    {"TERM unset", false, "exec env -u TERM $P --terminal </dev/null >out 2>err", 0,
     "File not found in line 0", ""},
    {"TERM unknown", false, "exec env TERM=no-such-terminal $P --terminal </dev/null >out 2>err", 0,
     "File not found in line 0", ""},
    {"a window without a display server",  false,
     "exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $P --window </dev/null >out 2>err", 0,
     "File not found in line 0", ""},
    {"a reader that has gone", false,
     "{ sleep 0.3; $P --terminal </dev/null 2>err; echo $? > status; } | true; exit $(cat status)", 0,
     "", ""},
    {"standard output closed", false, "exec $P --terminal </dev/null >&- 2>err", 0, "", ""},
    {"no terminal for the menu", true, "exec $P --terminal </dev/null >out 2>err", 1, "",
     "needs a terminal"},
    // As lexideck(1) and --help tell it.
    {"ldeck.dat a FIFO", false, "mkfifo ldeck.dat && exec $P --terminal </dev/null >out 2>err", 0,
     "Path/File access error in line 0", ""},
    {"ldeck.dat a device", false, "ln -s /dev/null ldeck.dat && exec $P --terminal </dev/null >out 2>err",
     0, "Path/File access error in line 0", ""},
};

TEST(LexideckWithoutAScreen, StartUpReportsAndOnlyTheGraphicsScreenNeedsOne) {
  for (const NoScreenCase& c : kNoScreenCases) {
    const fs::path directory =
        fs::temp_directory_path() / ("lexideck_no_screen_" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    if (c.with_data) copy_sample_data(directory);
    const CommandResult result = run_program(
        {"setsid", "-w", "env", "P=" + kProgram, "sh", "-c", "cd '" + directory.string() + "' && " + c.command});
    EXPECT_EQ(result.status, c.status) << c.what << "; " << file_text(directory / "err");
    EXPECT_NE(file_text(directory / "out").find(c.output), std::string::npos)
        << c.what << ": " << file_text(directory / "out");
    EXPECT_NE(file_text(directory / "err").find(c.error), std::string::npos) << c.what;
    fs::remove_all(directory);
  }
}

// Too little memory before the first menu (the console's screen is the largest block the program
// takes) is a failure at start-up like any other: the start-up report and status 0, never an
// abort. The limits walk up in steps from where the program cannot even be loaded to where it
// reaches the menu's screen switch, so the one where the console fails lies between, whatever
// the build.
TEST(LexideckWithLittleMemory, EndsWithTheStartUpReportWhereverMemoryRunsOut) {
  if (LEXIDECK_SANITIZED) GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
  const fs::path directory =
      fs::temp_directory_path() / ("lexideck_little_memory_" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  copy_sample_data(directory);
  int reports = 0;
  bool reached_the_menu = false;
  for (int kib = 12000; kib <= 64000 && !reached_the_menu; kib += 250) {
    const CommandResult result = run_program(
        {"sh", "-c", "cd '" + directory.string() + "' && ulimit -v " + std::to_string(kib) +
                         " && exec " + kProgram + " --terminal </dev/null >out 2>err"});
    const std::string error = file_text(directory / "err");
    // Too little to load the program (the loader's own "out of memory" and status 127 where it
    // cannot map the shared C++ runtime), or for the C++ runtime to make room for any exception
    // at all (its emergency pool could not be had at start): nothing a program can do there.
    if (error.find("error while loading shared libraries") != std::string::npos ||
        (result.status == 127 && error.find("out of memory") != std::string::npos) ||
        error.find("terminate called without an active exception") != std::string::npos) {
      continue;
    }
    ASSERT_TRUE(result.status == 0 || result.status == 1)
        << "at " << kib << " KiB: status " << result.status << "; " << error;
    if (result.status == 0) {
      // The console's screen (string space) or a channel's block, taken at the open (memory).
      const std::string out = file_text(directory / "out");
      EXPECT_TRUE(out.find("Out of string space in line 0 of module LDECK1") != std::string::npos ||
                  out.find("Out of memory in line 0 of module LDECK1") != std::string::npos)
          << "at " << kib << " KiB: " << out;
      ++reports;
    } else {
      // The switch to the menu's screen, which needs a terminal: start-up went through.
      EXPECT_NE(error.find("needs a terminal"), std::string::npos) << "at " << kib << " KiB: " << error;
      reached_the_menu = true;
    }
  }
  EXPECT_TRUE(reached_the_menu);
  EXPECT_GT(reports, 0) << "no limit let the program load but not build its console";
  fs::remove_all(directory);
}

TEST(LexideckCommandLine, KnowsItsOptions) {
  EXPECT_EQ(run_program({kProgram, "--help"}).status, 0);
  EXPECT_EQ(run_program({kProgram, "--version"}).status, 0);
  EXPECT_EQ(run_program({"sh", "-c", "exec " + kProgram + " --bogus 2>/dev/null"}).status, 2);
}

}  // namespace
}  // namespace lexideck::console::terminal
