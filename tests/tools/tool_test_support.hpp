// Helpers shared by the data tool's tests: a scratch directory, a way to run the tool, and the
// fields of a file as the program reads them.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/commands.hpp"

namespace lexideck::tools::testing {

// Lets tests call the tool's entry point in their own process and give it files in a throwaway
// directory. run_tool_with passes string streams in place of standard output and error and returns
// both texts with the status. A test writes input through ScratchDirectory, hands the full paths
// to the tool and reads results back by their relative names.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline ToolRun run_tool_with(std::vector<std::string> args) {
  // The views point into args, which this function owns, so they stay valid until run_tool
  // returns.
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  const int status = run_tool(views, out, err);
  return {status, out.str(), err.str()};
}

// A directory of its own for one test, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    // The process id separates test programs running side by side, the counter the directories
    // within one.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("lexideck-tools-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }
  // A copy would delete the directory while the other object still uses it.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string full = file(name);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends.
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }

  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

  // The names in the directory, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      result.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order.
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  std::filesystem::path path_;
};

// Every field of a file, as the program reads it.
inline std::vector<std::string> fields_of(const std::string& path) {
  fieldfile::ChannelTable channels;
  channels.open_for_reading(path, 1);
  std::vector<std::string> fields;
  try {
    for (;;) fields.push_back(channels.read_field(1));
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), static_cast<int>(FailureNumber::kInputPastEndOfFile));
  }
  return fields;
}

}  // namespace lexideck::tools::testing
