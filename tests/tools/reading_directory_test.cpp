// check, lookup and dump started outside a data directory read the user's own, where init
// writes by default, and say so; never when the current directory or -C has the data.
#include "tools/reading_directory.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "tool_test_support.hpp"
#include "tools/working_directory.hpp"

namespace lexideck::tools {
namespace {

using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = ::getenv(name)) saved_ = old;
    put(value);
  }
  ~ScopedVariable() { put(saved_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void put(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> saved_;
};

// A user's data directory as init leaves it, under `data_home`.
std::string lay_out_user_data(const ScratchDirectory& dir, const std::string& data_home) {
  const std::string user = data_home + "/lexideck";
  dir.write(user + "/ldeck.dat", "English,Dutch,a.dic,b.dic\r\n");
  dir.write(user + "/a.dic", "cat,kat\r\n");
  dir.write(user + "/b.dic", "kat,cat\r\n");
  std::string help;
  for (int i = 0; i < 22; ++i) help += "line\r\n";
  dir.write(user + "/ldeck1.hlp", help);
  return dir.file(user);
}

TEST(ReadingDirectoryTest, OutsideADataDirectoryTheUsersOwnIsRead) {
  ScratchDirectory dir;
  const std::string user = lay_out_user_data(dir, "xdg");
  dir.write("elsewhere/notes.txt", "x\r\n");
  dir.write("elsewhere/b.dic", "here,hier\r\n");
  ScopedVariable data_home("XDG_DATA_HOME", dir.file("xdg"));
  ScopedWorkingDirectory inside(dir.file("elsewhere"));

  const std::string using_it = "lexideck-dict: no ldeck.dat here; using " + user + "\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_begins;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"check"}, 0, "ldeck.dat: \"English\" to \"Dutch\"", using_it},
      {{"check", "--strict", "--", "ldeck.dat"}, 0, "ldeck.dat: \"English\"", using_it},
      {{"lookup", "1", "cat"}, 0, "kat\n", using_it},
      {{"lookup", "--all", "2", "kat"}, 0, "kat\tcat\n", using_it},
      {{"dump", "a.dic"}, 0, "\"cat\"\n",
       "lexideck-dict: no ldeck.dat or a.dic here; using " + user + "\n"},
      {{"check", "a.dic"}, 0, "a.dic: 1 entry",
       "lexideck-dict: no ldeck.dat or a.dic here; using " + user + "\n"},
      // The file asked for is here, or nowhere: read here.
      {{"dump", "b.dic"}, 0, "\"here\"\n", ""},
      {{"lookup", "b.dic", "here"}, 0, "hier\n", ""},
      {{"dump", "missing.dic"}, 1, "error 53: File not found\n",
       "lexideck-dict: missing.dic: cannot be opened (error 53: File not found)\n"},
      {{"dump", user + "/a.dic"}, 0, "\"cat\"\n", ""},
      // -C names the directory, even this one.
      {{"-C", ".", "check"}, 1, "ldeck.dat: cannot be opened", ""},
      {{"-C", ".", "lookup", "1", "cat"}, 2, "",
       "lexideck-dict: ldeck.dat: error 53: File not found\n"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += arg + " ";
    const ToolRun run = run_tool_with(c.args);
    EXPECT_EQ(run.status, c.status) << name << run.out << run.err;
    EXPECT_TRUE(run.out.starts_with(c.out_begins)) << name << run.out;
    EXPECT_EQ(run.err, c.err) << name;
  }

  // With ldeck.dat here, here is the data directory.
  dir.write("elsewhere/ldeck.dat", "Nederlands,Engels,b.dic,b.dic\r\n");
  const ToolRun here = run_tool_with({"lookup", "1", "here"});
  EXPECT_EQ(here.out, "hier\n");
  EXPECT_EQ(here.err, "");
}

TEST(ReadingDirectoryTest, TheUsersDataDirectoryIsWhereInitWritesIt) {
  ScratchDirectory dir;
  dir.write("elsewhere/notes.txt", "x\r\n");
  ScopedWorkingDirectory inside(dir.file("elsewhere"));
  struct Case {
    const char* data_home;    // XDG_DATA_HOME: unset (nullptr), or "xdg" for one in the scratch
    const char* laid_out_in;  // where the data are, under the scratch directory; "" nowhere
  };
  const Case cases[] = {
      {nullptr, "home/.local/share"},
      {"", "home/.local/share"},
      {"relative/place", "home/.local/share"},  // ignored, as the XDG rules say
      {"xdg", "xdg"},
      {"xdg", ""},
  };
  for (const Case& c : cases) {
    ScratchDirectory user_dir;
    std::optional<std::string> data_home;
    if (c.data_home) data_home = std::string(c.data_home) == "xdg" ? user_dir.file("xdg") : c.data_home;
    ScopedVariable xdg("XDG_DATA_HOME", data_home);
    ScopedVariable home("HOME", user_dir.file("home"));
    std::string err = "lexideck-dict: ldeck.dat: error 53: File not found\n";
    if (*c.laid_out_in) {
      err = "lexideck-dict: no ldeck.dat here; using " + lay_out_user_data(user_dir, c.laid_out_in) +
            "\n";
    }
    const ToolRun run = run_tool_with({"lookup", "1", "cat"});
    EXPECT_EQ(run.err, err) << (c.data_home ? c.data_home : "unset");
    EXPECT_EQ(run.out, *c.laid_out_in ? "kat\n" : "");
  }
}

}  // namespace
}  // namespace lexideck::tools
