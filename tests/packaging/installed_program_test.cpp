// The installed program, as a user meets it: `cmake --install` into a prefix of the test's own,
// then the installed lexideck started in tmux on the installed demo, from the desktop entry's
// command line, and plainly in a directory without data.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tmux_session.hpp"

namespace lexideck {
namespace {

namespace fs = std::filesystem;
using console::terminal::testing::run_program;
using console::terminal::testing::TmuxSession;

fs::path make_scratch(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / ("lexideck_" + name + "_XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return fs::canonical(pattern);
}

// One installation for every test here: installing is the slow part, and no test changes it.
class InstalledProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = make_scratch("prefix");
    const auto installed = run_program(
        {LEXIDECK_CMAKE, "--install", LEXIDECK_BUILD_DIR, "--prefix", prefix_.string()});
    install_status_ = installed.status;
    install_output_ = installed.output;
  }
  static void TearDownTestSuite() { fs::remove_all(prefix_); }

  void SetUp() override {
    ASSERT_EQ(install_status_, 0) << install_output_;
    home = make_scratch("home");
    tmux = std::make_unique<TmuxSession>(home);
  }
  void TearDown() override {
    if (HasFailure() && tmux) std::cerr << tmux->dump();
    tmux.reset();
    fs::remove_all(home);
  }

  static fs::path prefix_bin() { return prefix_ / "bin"; }
  static std::string program() { return (prefix_bin() / "lexideck").string(); }
  static fs::path demo() { return prefix_ / "share" / "lexideck" / "demo"; }

  // Runs a command line in the pane's shell, which writes the exit status to `status`.
  void start(const std::string& command_line) const {
    tmux->run("clear; " + command_line + "; echo $? > status");
  }
  std::string status() const {
    std::ifstream in(home / "status");
    std::string text;
    std::getline(in, text);
    return text;
  }
  bool menu_with(const std::string& first_choice) const {
    return tmux->wait_for_row(14, "     5 - End") && tmux->row(6) == "     1 - " + first_choice;
  }
  // From the menu: looks `word` up in the first direction; true once the result row begins with
  // the word and " means : ".
  bool look_up(const std::string& word) const {
    tmux->keys({"1"});
    if (!tmux->wait_for_row(8, "Enter word :")) return false;
    tmux->type(word);
    tmux->keys({"Enter"});
    if (!tmux->wait_for_row(10, "Is This correct ? y/n")) return false;
    tmux->keys({"y"});
    return tmux->wait_until([&] { return tmux->row(8).starts_with(word + " means : "); });
  }
  // Ends the program from its menu and waits for the shell.
  void end_from_menu() const {
    tmux->keys({"5"});
    ASSERT_TRUE(tmux->wait_for_prompt());
    EXPECT_EQ(status(), "0");
  }

  fs::path home;
  std::unique_ptr<TmuxSession> tmux;

 private:
  static inline fs::path prefix_;
  static inline int install_status_ = -1;
  static inline std::string install_output_;
};

TEST_F(InstalledProgram, LooksAWordUpInTheInstalledDemo) {
  start(program() + " --terminal -C " + demo().string());
  ASSERT_TRUE(menu_with("English to Dutch"));
  // The FreeDict demo and the sample differ in the meaning, not in the line's start.
  ASSERT_TRUE(look_up("house"));
  EXPECT_GT(tmux->row(8).size(), std::string("house means : ").size());
  tmux->keys({"x"});
  ASSERT_TRUE(menu_with("English to Dutch"));
  end_from_menu();
}

TEST_F(InstalledProgram, TheDesktopEntryStartsInTheUsersDataOrElseTheDemo) {
  const fs::path data_home = home / "data";
  fs::create_directories(data_home);
  start("XDG_DATA_HOME=" + data_home.string() + " " + program() + " --terminal --desktop");
  ASSERT_TRUE(menu_with("English to Dutch"));
  end_from_menu();

  // The user's own data, made as the man page says: lexideck-dict init with no directory.
  std::ofstream(home / "words.tsv") << "cat\tkat\nhouse\thuis\n";
  const std::string tool = (prefix_bin() / "lexideck-dict").string();
  const auto init = run_program({"sh", "-c",
                                 "cd '" + home.string() + "' && XDG_DATA_HOME='" +
                                     data_home.string() + "' '" + tool +
                                     "' init Frisian Dutch words.tsv"});
  ASSERT_EQ(init.status, 0) << init.output;
  start("XDG_DATA_HOME=" + data_home.string() + " " + program() + " --terminal --desktop");
  ASSERT_TRUE(menu_with("Frisian to Dutch"));
  ASSERT_TRUE(look_up("ca"));
  // The meaning names the entry that "ca" found.
  EXPECT_EQ(tmux->row(8), "ca means : (cat) kat");
  tmux->keys({"x"});
  ASSERT_TRUE(menu_with("Frisian to Dutch"));
  end_from_menu();
}

TEST_F(InstalledProgram, PlainlyStartedWithoutDataItReportsAsEver) {
  // The user's data are there, but only the desktop entry goes looking for them.
  fs::create_directories(home / "data" / "lexideck");
  fs::copy_file(demo() / "ldeck.dat", home / "data" / "lexideck" / "ldeck.dat");
  start("XDG_DATA_HOME=" + (home / "data").string() + " " + program() + " --terminal");
  ASSERT_TRUE(tmux->wait_for_row(4, "Hit any key to return to system"));
  EXPECT_TRUE(tmux->row(2).starts_with("File not found in line 0 of module LDECK1   at address "));
  // Keys typed before the report's wait begins are dropped, so type until one ends it.
  ASSERT_TRUE(tmux->wait_until([&] {
    tmux->keys({"q"});
    return tmux->wait_for_prompt(std::chrono::milliseconds(300));
  }));
  EXPECT_EQ(status(), "0");
}

TEST_F(InstalledProgram, ADirectoryThatCannotBeEnteredIsAUsageError) {
  const auto result = run_program(
      {"sh", "-c", "exec " + program() + " --terminal -C '" + (home / "none").string() + "' 2>&1"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.output.find("lexideck: cannot enter the directory '" + (home / "none").string() +
                               "': No such file or directory"),
            std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace lexideck
