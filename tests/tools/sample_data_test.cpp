// The committed sample data: the program's tests rely on its names and content, so it must stay
// clean for check and hold what they look up.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fieldfile/channel_table.hpp"
#include "tool_test_support.hpp"

namespace lexideck::tools {
namespace {

// Runs the tool's check and lookup commands in the test's own process on the sample directory
// under the source tree, then reads the same files directly for line length and line endings. The
// tests share nothing but this path, so each can run alone.
const std::string kSample = std::string(LEXIDECK_SOURCE_DIR) + "/data/sample";

TEST(SampleDataTest, PassesCheckClean) {
  const testing::ToolRun run = testing::run_tool_with({"check", kSample});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("ldeck1.hlp: 22 lines\n"), std::string::npos) << run.out;
}

TEST(SampleDataTest, ShowsThePrefixMatch) {
  // Both words begin with the same three letters, so the pair tells the prefix answer for hou from
  // the answer for the longer hour.
  const testing::ToolRun hou = testing::run_tool_with({"lookup", kSample + "/eng-nld.dic", "hou"});
  EXPECT_EQ(hou.out, "huis, woning\n");
  const testing::ToolRun hour = testing::run_tool_with({"lookup", kSample + "/eng-nld.dic", "hour"});
  EXPECT_EQ(hour.out, "uur\n");
}

TEST(SampleDataTest, HelpLinesFitTheScreenAndEndWithCrLf) {
  fieldfile::ChannelTable channels;
  channels.open_for_reading(kSample + "/ldeck1.hlp", 3);
  // A line of 79 characters passes and one of 80 fails.
  for (int i = 0; i < 22; ++i) EXPECT_LT(channels.read_field(3).size(), 80u) << i;
  for (const char* name : {"ldeck.dat", "eng-nld.dic", "nld-eng.dic", "ldeck1.hlp"}) {
    std::ifstream in(kSample + "/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        // Testing i first makes a line feed at offset 0 fail instead of reading before the string.
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << " at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace lexideck::tools
