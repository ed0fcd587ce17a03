// Where lexideck starts: -C DIR, and a start from the desktop menu choosing the user's data or
// the installed demo.
#include "app/start_directory.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/user_data_directory.hpp"

namespace lexideck::app {
namespace {

namespace fs = std::filesystem;

// A scratch directory of the test's own, left again (and removed) at the end.
class StartDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string;
    // afterwards it holds the path of the directory created.
    std::string pattern = (fs::temp_directory_path() / "lexideck_start_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Resolved because the temporary directory may be reached through a symbolic link, while the
    // current path is reported without links; the tests compare the two for equality.
    root = fs::canonical(pattern);
    previous = fs::current_path();
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is left before the tree goes;
    // otherwise later tests would start in a removed directory.
    fs::current_path(previous);
    fs::remove_all(root);
  }

  // Makes root/name and, when `file` is given, a four-line file in it; returns the absolute path.
  // The temporary stream closes at the end of its statement, so the content is written before the
  // caller goes on.
  fs::path make_directory(const std::string& name, const std::string& file = {}) const {
    fs::create_directories(root / name);
    if (!file.empty()) std::ofstream(root / name / file) << "English\r\nDutch\r\na\r\nb\r\n";
    return root / name;
  }

  fs::path root;
  fs::path previous;
};

TEST_F(StartDirectory, DashCEntersTheDirectoryOrSaysWhyNot) {
  make_directory("data");
  std::ofstream(root / "plain") << "x";
  struct Case {
    std::string directory;
    std::optional<fs::path> now_in;  // nothing: an error, and the directory stays
    // Text of the system's error; stays empty for the cases that succeed.
    std::string error_part;
  };
  const std::vector<Case> cases{
      {(root / "data").string(), root / "data", {}},
      {"data", root / "data", {}},
      {(root / "missing").string(), std::nullopt, "No such file or directory"},
      {(root / "plain").string(), std::nullopt, "Not a directory"},
  };
  for (const Case& c : cases) {
    // A successful case moves the process, so each starts again from root; the relative "data" is
    // resolved against it.
    fs::current_path(root);
    Options options;
    options.directory = c.directory;
    std::string note;
    const auto error = enter_start_directory(options, std::nullopt, {}, note);
    if (c.now_in) {
      // The message dereferences `error` only when the expectation fails, which is when it holds a
      // value.
      EXPECT_FALSE(error) << c.directory << ": " << *error;
      EXPECT_EQ(fs::current_path(), *c.now_in) << c.directory;
    } else {
      // Must stop the test here, since the next lines dereference `error`.
      ASSERT_TRUE(error) << c.directory;
      EXPECT_NE(error->find("'" + c.directory + "'"), std::string::npos) << *error;
      EXPECT_NE(error->find(c.error_part), std::string::npos) << *error;
      EXPECT_EQ(fs::current_path(), root) << c.directory;
    }
    // Failures of -C come back as the returned error; the note stays empty either way.
    EXPECT_TRUE(note.empty()) << note;
  }
}

TEST_F(StartDirectory, DesktopTakesTheUsersDataWhenItHoldsAConfigurationElseTheDemo) {
  const fs::path with = make_directory("with", "ldeck.dat");
  const fs::path upper = make_directory("upper", "LDECK.DAT");
  // Holds a dictionary but no ldeck.dat, so existing and having files is not enough to be chosen.
  const fs::path without = make_directory("without", "eng-nld.dic");
  const fs::path demo = make_directory("demo", "ldeck.dat");
  const fs::path missing = root / "missing";
  struct Case {
    std::optional<fs::path> user;
    std::vector<fs::path> demos;
    fs::path now_in;
    bool noted;
  };
  const std::vector<Case> cases{
      {with, {demo}, with, false},
      {upper, {demo}, upper, false},  // found as the program finds it, ignoring case
      {without, {demo}, demo, false},
      {missing, {demo}, demo, false},
      {std::nullopt, {demo}, demo, false},
      {missing, {missing / "a", demo}, demo, false},  // the first demo that is there
      {missing, {missing / "a"}, root, true},         // nothing: stays, and says so
      {without, {missing / "a"}, root, true},         // a data directory without ldeck.dat too
      {without, {}, root, true},
  };
  for (const Case& c : cases) {
    fs::current_path(root);
    Options options;
    options.desktop = true;
    std::string note;
    // Finding no directory is not an error: the call still returns nothing, and only the note
    // tells it.
    EXPECT_FALSE(enter_start_directory(options, c.user, c.demos, note));
    EXPECT_EQ(fs::current_path(), c.now_in) << (c.user ? c.user->string() : "no user data");
    EXPECT_EQ(!note.empty(), c.noted) << note;
  }
}

TEST_F(StartDirectory, WithoutEitherOptionTheDirectoryStays) {
  make_directory("demo", "ldeck.dat");
  fs::current_path(root);
  std::string note;
  // Both candidates exist and hold ldeck.dat, so staying in root shows that they count only with
  // the desktop option.
  EXPECT_FALSE(enter_start_directory(Options{}, root / "demo", {root / "demo"}, note));
  EXPECT_EQ(fs::current_path(), root);
  EXPECT_TRUE(note.empty());
}

TEST(UserDataDirectory, FollowsTheXdgRules) {
  struct Case {
    const char* data_home;  // nullptr: unset
    const char* home;
    std::optional<fs::path> expected;
  };
  const std::vector<Case> cases{
      {"/data", "/home/u", fs::path("/data/lexideck")},
      {"", "/home/u", fs::path("/home/u/.local/share/lexideck")},
      {nullptr, "/home/u", fs::path("/home/u/.local/share/lexideck")},
      {"relative/data", "/home/u", fs::path("/home/u/.local/share/lexideck")},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "home", std::nullopt},
  };
  // Copies the value, as the pointer from getenv may not outlive a later setenv; nothing means
  // unset, which differs from empty.
  const auto keep = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  // A null value removes the variable, which lets the cases tell unset from "".
  const auto put = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  const auto data_home = keep("XDG_DATA_HOME");
  const auto home = keep("HOME");
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.data_home);
    put("HOME", c.home);
    EXPECT_EQ(datafiles::user_data_directory(), c.expected)
        << (c.data_home ? c.data_home : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
  // The expectations in the loop don't end the test on failure, so the environment is put back
  // even after a mismatch.
  put("XDG_DATA_HOME", data_home ? data_home->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace lexideck::app
