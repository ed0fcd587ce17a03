// The text field file reader: the field rules, the channels, the name rules and the failures.
#include "fieldfile/channel_table.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "datafiles/data_files.hpp"
#include "failure.hpp"
#include "fieldfile/file_names.hpp"
#include "fieldfile/file_source.hpp"
#include "fieldfile/lookup_scan.hpp"

namespace lexideck::fieldfile {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using datafiles::entry_matches;

// The web build, run by node, has no pipes that make a read wait, no FIFOs, no threads and no
// child processes: the tests that need them are skipped there.
#if defined(__EMSCRIPTEN__)
constexpr bool kPipesThreadsAndProcesses = false;
#else
constexpr bool kPipesThreadsAndProcesses = true;
#endif
constexpr const char* kNotOnTheWeb = "the web build has no waiting pipes, threads or processes";

// Each test runs in a fresh directory of its own, as the current directory.
class FieldFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("lexideck-fieldfile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  struct Reading {
    std::vector<std::string> values;
    int failure = 0;
  };

  // How a test reads: copies of each value, or views into the reader's buffer where it can.
  enum class Way { copies, views };

  // Reads fields until one fails.
  static Reading read_all(ChannelTable& table, int channel, Way way = Way::copies) {
    Reading reading;
    try {
      for (int guard = 0; guard < 100000; ++guard) {
        reading.values.push_back(way == Way::copies ? table.read_field(channel)
                                                    : std::string(table.read_field_view(channel)));
      }
    } catch (const Failure& failure) {
      reading.failure = failure.number();
    }
    return reading;
  }

  static Reading read_all(FieldReader& reader) {
    Reading reading;
    try {
      for (std::string value;; reading.values.push_back(value)) reader.read_field(value);
    } catch (const Failure& failure) {
      reading.failure = failure.number();
    }
    return reading;
  }

  static Reading read_file(const std::string& bytes, Way way = Way::copies) {
    write("data.txt", bytes);
    ChannelTable table;
    table.open_for_reading("data.txt", 1);
    return read_all(table, 1, way);
  }

  static int open_failure(ChannelTable& table, std::string_view name, int channel = 1) {
    try {
      table.open_for_reading(name, channel);
    } catch (const Failure& failure) {
      return failure.number();
    }
    return 0;
  }

  fs::path previous_;
  fs::path dir_;
};

struct FieldCase {
  std::string bytes;
  std::vector<std::string> values;
};

TEST_F(FieldFileTest, ReadsFieldsByTheRules) {
  const std::vector<FieldCase> cases{
      // The documented examples, in their order.
      {"apple,appel\r\npear,peer\r\n", {"apple", "appel", "pear", "peer"}},
      {"apple\r\nappel\r\n", {"apple", "appel"}},
      {"  apple  ,  appel  \r\n", {"apple", "appel"}},
      {"\tapple\t,x\r\n", {"apple\t", "x"}},
      {"\"a, b\",c\r\n", {"a, b", "c"}},
      {"\"  padded  \"\r\n", {"  padded  "}},
      {"\"multi\r\nline\",x\r\n", {"multi\r\nline", "x"}},
      {"abc,\r\ndef\r\n", {"abc", "", "def"}},
      {"\r\n\r\nabc\r\n", {"", "", "abc"}},
      {"abc\ndef\r\nghi\r\n", {"abcdef", "ghi"}},
      {"abc\rdef\r\n", {"abc", "def"}},
      {"abc", {"abc"}},
      {"abc\r\n\x1amore,text\r\n", {"abc"}},
      {"ab\"cd,e\r\n", {"ab\"cd", "e"}},
      {"abc\r\r\ndef\r\n", {"abc", "", "def"}},
      {"\"\"\r\nx\r\n", {"", "x"}},
      {"", {}},
      {"\"abc\"def,ghi\r\n", {"abc", "def", "ghi"}},
      // Quoted fields: blanks after the closing quote, an unclosed quote, other separators.
      {"\"abc\"   ,x\r\n", {"abc", "x"}},
      {"\"abc", {"abc"}},
      {"\"a\"\n\"b\"\n", {"a", "b"}},
      // NUL bytes vanish everywhere; Ctrl-Z inside a quote ends the data.
      {"a\0b,\"c\0d\"\r\n"s, {"ab", "cd"}},
      {"g\r\0\0\n\r\nx,y"s, {"g", "", "x", "y"}},  // a NUL between CR and LF
      {"\"ab\x1a\"cd\r\n", {"ab"}},
      // Trailing tabs stay, trailing blanks go; a blank-only line is an empty field.
      {"abc\t \r\n   \r\nx\r\n", {"abc\t", "", "x"}},
      // Line-feed-only lines join; a CR directly after a run of line feeds is dropped.
      {"cat\nkat\n", {"catkat"}},
      {"cat,kat\n", {"cat", "kat"}},
      {"a\n\n\rb\r\n", {"ab"}},
      {"a\r\n\n\n", {"a"}},
      {"a\r\n\n  ", {"a"}},
      {"a,\t", {"a", ""}},
      // A tab or line feeds directly before a quote: gathered unquoted, value between quotes.
      {"\t\"abc\"def,x\r\n", {"abc", "x"}},
      {"x\r\n\n\"abc\"def,y\r\n", {"x", "abc", "y"}},
      {"\t\"a,b\"\r\n", {"a", "b\""}},
      {"\t\"abc", {"abc"}},
      {"\t \"abc\"\r\n", {"\"abc\""}},
  };
  for (const auto& c : cases) {
    for (Way way : {Way::copies, Way::views}) {
      const Reading reading = read_file(c.bytes, way);
      EXPECT_EQ(reading.values, c.values) << "bytes: " << ::testing::PrintToString(c.bytes);
      EXPECT_EQ(reading.failure, 62) << "bytes: " << ::testing::PrintToString(c.bytes);
    }
    // Every way of finding stop bytes, with block edges (and short reads) falling everywhere,
    // in the reader's own block and in blocks lent to it.
    for (ScanPath path : runnable_scan_paths()) {
      for (std::size_t block : {1, 2, 3, 7, 64}) {
        for (std::size_t most_per_read : {block, std::size_t{1}}) {
           for (const bool lent : {false, true}) {
            MemorySource source(c.bytes, most_per_read, lent);
            FieldReader reader(source, {block, path});
            const Reading reading = read_all(reader);
            EXPECT_EQ(reading.values, c.values)
                << scan_path_name(path) << ", block " << block << (lent ? " lent" : "")
                << ", bytes " << ::testing::PrintToString(c.bytes);
            EXPECT_EQ(reading.failure, 62);
          }
        }
      }
    }
  }
}

TEST_F(FieldFileTest, HighBytesPassUnchanged) {
  std::string all;
  for (int b = 128; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(read_file("\"" + all + "\"\r\n").values, std::vector<std::string>{all});
}

// Separators that fall on the edge of a read block must act as anywhere else.
TEST_F(FieldFileTest, SeparatorsOnBlockEdges) {
  constexpr std::size_t kBlock = ReaderOptions::kDefaultBlockSize;
  const std::string first(30000, 'a');
  const std::string second(30000, 'b');
  const std::string lead = first + "," + second + ",";
  for (std::size_t end = kBlock - 4; end <= kBlock + 4; ++end) {
    // The third field ends at offset `end`, right at or around the edge of the first block.
    const std::string third(end - lead.size(), 'c');
    const std::vector<std::string> plain_values{first, second, third, "next"};
    EXPECT_TRUE(read_file(lead + third + "\r\nnext \n\r\n").values == plain_values) << end;
    EXPECT_TRUE(read_file(lead + third + "\r\nnext \n\r\n", Way::views).values == plain_values)
        << end;
    const std::string quoted(third.size() - 2, 'q');
    const Reading in_quotes = read_file(lead + "\"" + quoted + "\"\r\nx,y");
    EXPECT_TRUE(in_quotes.values == (std::vector<std::string>{first, second, quoted, "x", "y"}))
        << end;
    const std::string blanks(third.size() - 1, ' ');
    const Reading padded = read_file(lead + "z" + blanks + "," + "  w");
    EXPECT_TRUE(padded.values == (std::vector<std::string>{first, second, "z", "w"})) << end;
  }
}

// A dictionary of mostly plain entries with every kind of oddity now and then: what a lookup's
// in-place pass meets. Deterministic for a seed.
std::string odd_dictionary(unsigned seed, std::size_t entries) {
  std::mt19937 random(seed);
  const auto word = [&random](std::size_t most) {
    std::string text;
    for (std::size_t n = 1 + random() % most; n > 0; --n) text += "abz"[random() % 3];
    return text;
  };
  static const std::vector<std::string> kOddities{
      " ", "\t", "\"", "\0"s, "\x1a", "\r", "\n", "\r\n", ",", "\"\"", " ,", "\t\"q\"", "\"a\nb\"",
      "\"x\" ", std::string(200, 'm')};
  std::string bytes;
  for (std::size_t i = 0; i < entries; ++i) {
    const auto add_oddity = [&] {
      if (random() % 40 == 0) bytes.append(kOddities[random() % kOddities.size()]);
    };
    add_oddity();
    bytes.append(word(6));
    add_oddity();
    bytes.append(random() % 2 == 0 ? "," : "\r\n");
    if (random() % 8 == 0) {
      bytes.append("\"").append(word(30)).append(", ").append(word(30)).append("\"");
    } else {
      bytes.append(word(70));
    }
    add_oddity();
    bytes.append(random() % 5 == 0 ? "," : "\r\n");
  }
  return bytes;
}

TEST_F(FieldFileTest, LookupsPassOverEntriesAsReadingEveryFieldWould) {
  std::uint64_t total_passed = 0;
  for (unsigned seed = 0; seed < 60; ++seed) {
    const std::string bytes = odd_dictionary(seed, 400);
    std::vector<std::string> fields;
    {
      MemorySource source(bytes);
      FieldReader reader(source, {ReaderOptions::kDefaultBlockSize, ScanPath::portable});
      fields = read_all(reader).values;
    }
    std::vector<std::string> prefixes{"", "zzzzzzz", "b", "ab"};
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
      if (i % 97 == 0 || i + 3 >= fields.size()) prefixes.push_back(fields[i].substr(0, 3));
    }
    for (const std::string& prefix : prefixes) {
      std::size_t expected = 0;
      while (2 * expected + 1 < fields.size() && !entry_matches(fields[2 * expected], prefix)) {
        ++expected;
      }
      for (ScanPath path : runnable_scan_paths()) {
        const LookupScan scan(prefix, path);
        for (std::size_t block : {ReaderOptions::kDefaultBlockSize, std::size_t{200}, std::size_t{64}}) {
          for (const bool lent : {false, true}) {
          MemorySource source(bytes, lent ? block : ~std::size_t{0}, lent);
          FieldReader reader(source, {block, path});
          std::size_t entry = 0;
          std::string word;
          std::string meaning;
          try {
            for (;; ++entry) {
              const auto passed = scan.skip_entries(reader);
              total_passed += passed;
              entry += passed;
              ASSERT_LE(entry, expected) << "passed over the match";
              reader.read_field(word);
              reader.read_field(meaning);
              ASSERT_EQ(word, fields[2 * entry]);
              ASSERT_EQ(meaning, fields[2 * entry + 1]);
              if (entry_matches(word, prefix)) break;
            }
          } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), 62);
          }
          EXPECT_EQ(entry, expected) << "seed " << seed << ", prefix \"" << prefix << "\", "
                                     << scan_path_name(path) << ", block " << block
                                     << (lent ? " lent" : "");
          }
        }
      }
    }
  }
  // Most entries were passed over in place, not read one by one, on every path.
  EXPECT_GT(total_passed, 2 * 12500u * runnable_scan_paths().size());
}

TEST_F(FieldFileTest, FieldLengthLimit) {
  const std::string longest(kMaxFieldLength, 'a');
  // Trailing blanks past the limit are not part of the value, so they do not count.
  EXPECT_EQ(read_file(longest + "    ,x").values, (std::vector<std::string>{longest, "x"}));
  EXPECT_EQ(read_file("\"" + longest + "\"").values, std::vector<std::string>{longest});

  for (const std::string& too_long :
       {longest + "a,x", "\"" + longest + "a\"", "\t\"" + longest + "a\""}) {
    const Reading reading = read_file(too_long);
    EXPECT_TRUE(reading.values.empty());
    EXPECT_EQ(reading.failure, 5);
  }
}

TEST_F(FieldFileTest, FailedReadLeavesTheChannelOpenWhereItStopped) {
  write("data.txt", std::string(kMaxFieldLength + 1, 'a') + ",next\r\n");
  ChannelTable table;
  table.open_for_reading("data.txt", 1);
  const Reading reading = read_all(table, 1);
  EXPECT_EQ(reading.failure, 5);
  EXPECT_TRUE(table.is_open(1));
  // Reading goes on after the oversized field.
  const Reading rest = read_all(table, 1);
  ASSERT_FALSE(rest.values.empty());
  EXPECT_EQ(rest.values.back(), "next");
}

TEST_F(FieldFileTest, ChannelsAreIndependentAndReopenReadsFromTheStart) {
  write("one.txt", "a,b,c\r\n");
  write("two.txt", "x,y\r\n");
  ChannelTable table;
  table.open_for_reading("one.txt", 1);
  table.open_for_reading("two.txt", 3);
  EXPECT_EQ(table.read_field(1), "a");
  EXPECT_EQ(table.read_field(3), "x");
  EXPECT_EQ(table.read_field(1), "b");
  EXPECT_EQ(open_failure(table, "two.txt", 1), 55);
  table.close_channel(1);
  table.close_channel(1);  // closing a closed channel is harmless
  table.close_channel(99);
  table.open_for_reading("one.txt", 1);
  EXPECT_EQ(table.read_field(1), "a");
  table.open_for_reading("one.txt", kLastChannel);
  table.close_all();
  EXPECT_FALSE(table.is_open(1));
  EXPECT_FALSE(table.is_open(3));
}

TEST_F(FieldFileTest, ChannelNumbersAndClosedChannels) {
  write("data.txt", "a\r\n");
  ChannelTable table;
  for (int channel : {0, -1, kLastChannel + 1}) {
    EXPECT_EQ(open_failure(table, "data.txt", channel), 52) << channel;
  }
  try {
    table.read_field(2);
    FAIL() << "read on a channel that is not open";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 52);
  }
}

TEST_F(FieldFileTest, NameRulesComeBeforeTheSystem) {
  const std::vector<std::pair<std::string, int>> cases{
      {"", 52},
      {"a+b", 64}, {"a,b", 64}, {"c:x", 64}, {"a;b", 64}, {"a<b", 64}, {"a=b", 64}, {"a>b", 64},
      {"a[b", 64}, {"a]b", 64}, {"a|b", 64}, {"a*b", 64}, {"a?b", 64}, {"a\"b", 64},
      {"a\x01" "b", 64}, {"a\x7f", 64}, {"caf\x82", 64}, {"a\tb", 64},
      {"a.b.c", 64}, {"dir.d/x.y.z", 64}, {"../data.txt", 64},
      {std::string(kMaxPathLength + 1, 'n'), 64},
      // Names that pass the checks and then are not there.
      {std::string(kMaxPathLength, 'n'), 53}, {"missing.dat", 53}, {"a b", 53}, {" data.txt", 53},
      {"./missing.dat", 53}, {"nodir/missing.dat", 76}, {"no.dir/x/missing.dat", 76},
  };
  write("data.txt", "a\r\n");
  ChannelTable table;
  for (const auto& [name, number] : cases) {
    EXPECT_EQ(open_failure(table, name), number) << ::testing::PrintToString(name);
    EXPECT_FALSE(table.is_open(1));
  }
}

// Runs `body` in a child process as an unprivileged user (nobody, when the tests run as root,
// for root reads everything) and returns its exit status, or -1 when it did not exit.
int run_unprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      const uid_t uid = nobody ? nobody->pw_uid : 65534;
      const gid_t gid = nobody ? nobody->pw_gid : 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(100);
    }
    _exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(FieldFileTest, SystemErrorsMapToFailures) {
  fs::create_directories("adir");
  write("afile", "x");
  ::mkfifo("afifo", 0600);
  ChannelTable table;
  EXPECT_EQ(open_failure(table, "adir"), 75);
  EXPECT_EQ(open_failure(table, "afile/x"), 76);
  if (!kPipesThreadsAndProcesses) GTEST_SKIP() << kNotOnTheWeb;
  EXPECT_EQ(open_failure(table, "afifo"), 75);  // would block forever; not a data file

  // Refused access at any step of finding and opening a file is 75, never a missing name. The
  // child makes its own files in a directory it may write to, and gives the rights back after.
  fs::create_directories("open");
  fs::permissions("open", fs::perms::all);
  const int mismatches = run_unprivileged([] {
    if (::chdir("open") != 0) return 101;
    write("locked", "x");
    ::chmod("locked", 0);
    fs::create_directories("sealed/inner");
    write("sealed/file", "x");
    write("sealed/inner/file", "x");
    ::chmod("sealed", 0);
    fs::create_directories("unlisted");
    write("unlisted/file", "x");
    ::chmod("unlisted", 0100);  // may be searched, not listed
    fs::create_directories("cwd");
    write("cwd/file", "x");
    const int cwd = ::open("cwd", O_RDONLY | O_DIRECTORY);

    int wrong = 0;
    ChannelTable table;
    const auto expect = [&](std::string_view name, int number) {
      const int got = open_failure(table, name);
      table.close_channel(1);
      if (got != number) {
        std::fprintf(stderr, "%s: failure %d, not %d\n", std::string(name).c_str(), got, number);
        ++wrong;
      }
    };
    expect("locked", 75);
    expect("sealed/file", 75);
    expect("sealed/FILE", 75);
    expect("sealed/inner/file", 75);
    expect("SEALED/file", 75);
    expect("unlisted/file", 0);
    expect("unlisted/FILE", 75);  // only a listing could find it
    expect("unlisted/missing", 75);
    expect("missing/file", 76);
    expect("missing", 53);
    if (::fchdir(cwd) != 0 || ::fchmod(cwd, 0) != 0) return 102;
    expect("file", 75);
    expect("missing", 75);
    ::fchmod(cwd, 0700);
    ::chmod("../sealed", 0700);
    ::chmod("../unlisted", 0700);
    return wrong;
  });
  EXPECT_EQ(mismatches, 0) << "see the lines above";
}

// A file that makes a read wait, as a FUSE or network file can: the read end of a pipe, which
// the channel table would refuse to open but which reads through the same source.
struct WaitingFile {
  WaitingFile() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    read_end = ends[0];
    write_end = ends[1];
  }
  ~WaitingFile() {
    if (write_end >= 0) ::close(write_end);
  }
  void write_and_close(const std::string& bytes) {
    EXPECT_EQ(::write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(write_end);
    write_end = -1;
  }
  int read_end = -1;
  int write_end = -1;
};

TEST_F(FieldFileTest, AReadThatWouldBlockIsWaitedForWithTheHookCalled) {
  if (!kPipesThreadsAndProcesses) GTEST_SKIP() << kNotOnTheWeb;
  WaitingFile file;
  int hook_calls = 0;
  ReadWait wait{[&hook_calls] { ++hook_calls; }, std::chrono::seconds(20),
                std::chrono::milliseconds(2)};
  FileSource source(Descriptor(file.read_end), wait);
  FieldReader reader(source);
  std::thread writer([&file] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    file.write_and_close("late,but there\r\n");
  });
  const Reading reading = read_all(reader);
  writer.join();
  EXPECT_EQ(reading.values, (std::vector<std::string>{"late", "but there"}));
  EXPECT_EQ(reading.failure, 62);
  EXPECT_GT(hook_calls, 0) << "the caller was not kept alive while the read waited";
}

TEST_F(FieldFileTest, AReadThatWaitsPastTheTimeoutIsFailure57) {
  if (!kPipesThreadsAndProcesses) GTEST_SKIP() << kNotOnTheWeb;
  WaitingFile file;
  int hook_calls = 0;
  ReadWait wait{[&hook_calls] { ++hook_calls; }, std::chrono::milliseconds(100),
                std::chrono::milliseconds(10)};
  FileSource source(Descriptor(file.read_end), wait);
  FieldReader reader(source);
  const auto start = std::chrono::steady_clock::now();
  const Reading reading = read_all(reader);
  EXPECT_TRUE(reading.values.empty());
  EXPECT_EQ(reading.failure, 57);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_GT(hook_calls, 0);
  // The reader stays where it was: what comes later is read.
  file.write_and_close("after,all");
  EXPECT_EQ(read_all(reader).values, (std::vector<std::string>{"after", "all"}));
}

// A hook that throws (a display asked to end the program) ends the wait with its exception.
TEST_F(FieldFileTest, AHookThatThrowsEndsTheWait) {
  WaitingFile file;
  ReadWait wait{[] { throw std::runtime_error("end"); }, std::chrono::seconds(20),
                std::chrono::milliseconds(1)};
  FileSource source(Descriptor(file.read_end), wait);
  FieldReader reader(source);
  std::string value;
  EXPECT_THROW(reader.read_field(value), std::runtime_error);
}

// One field that takes many blocks to end (megabytes of blanks before it) keeps calling the
// hook as it goes, so the caller's screen is shown before the read returns.
TEST_F(FieldFileTest, ALongReadCallsTheHookAsItGoes) {
  {
    std::ofstream out("blanks.dat", std::ios::binary);
    out << std::string(std::size_t{8} << 20, ' ') << "word,meaning";
  }
  int hook_calls = 0;
  ReadWait wait{[&hook_calls] { ++hook_calls; }, std::chrono::seconds(20),
                std::chrono::milliseconds(0)};
  FileSource source(Descriptor(::open("blanks.dat", O_RDONLY | O_NONBLOCK | O_CLOEXEC)), wait);
  FieldReader reader(source);
  std::string value;
  reader.read_field(value);
  EXPECT_EQ(value, "word");
  EXPECT_GT(hook_calls, 1) << "the hook was not called while the one field was read";
}

// A word list of one plain entry a line, some meanings quoted with commas inside: a lookup passes
// over nearly every entry in place.
std::string plain_dictionary(unsigned seed, std::size_t entries) {
  std::mt19937 random(seed);
  const auto word = [&random](std::size_t most) {
    std::string text;
    for (std::size_t n = 1 + random() % most; n > 0; --n) text += "abz"[random() % 3];
    return text;
  };
  std::string bytes;
  for (std::size_t i = 0; i < entries; ++i) {
    bytes.append(word(6)).append(",");
    if (random() % 8 == 0) {
      bytes.append("\"").append(word(30)).append(", ").append(word(30)).append("\"");
    } else {
      bytes.append(word(70));
    }
    bytes.append("\r\n");
  }
  return bytes + "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz,the last\r\n";
}

// Blocks a file lends the reader give the same fields, and the same lookups (the entry found, how
// many went before it, its line), as bytes copied in, whatever the block size.
TEST_F(FieldFileTest, BlocksAFileLendsReadAsBytesCopiedIn) {
  std::string odd = odd_dictionary(7, 3000);
  std::erase(odd, '\x1a');  // all of it, not up to the first Ctrl-Z
  const std::string plain_list = plain_dictionary(8, 6000);
  for (const bool plain : {false, true}) {
    const std::string& bytes = plain ? plain_list : odd;
    write("lent.dat", bytes);
    std::vector<std::string> values;
    std::vector<FieldPosition> positions;
    int failure = 0;
    {
      MemorySource copied(bytes);
      FieldReader reference_reader(copied);
      try {
        for (std::string value;;) {
          reference_reader.read_field(value);
          values.push_back(value);
          positions.push_back(reference_reader.last_position());
        }
      } catch (const Failure& caught) {
        failure = caught.number();
      }
    }
    ASSERT_GT(values.size(), 5000u);
    const std::string& last_word = values[values.size() - 2];
    ReadWait wait;
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{64},
                                    std::size_t{509}, std::size_t{4096},
                                    FileSource::kDefaultBlockSize}) {
      const std::string shown = std::to_string(block) + (plain ? " plain" : " odd");
      {
        FileSource source(Descriptor(::open("lent.dat", O_RDONLY | O_NONBLOCK | O_CLOEXEC)), wait,
                          block);
        FieldReader reader(source);
        const Reading reading = read_all(reader);
        EXPECT_TRUE(reading.values == values) << shown;
        EXPECT_EQ(reading.failure, failure) << shown;
      }
      // A lookup of the last word passes over every entry before it, block after block.
      FileSource source(Descriptor(::open("lent.dat", O_RDONLY | O_NONBLOCK | O_CLOEXEC)), wait,
                        block);
      FieldReader reader(source);
      const LookupScan scan(last_word);
      std::size_t entries = 0;
      std::size_t passed = 0;
      std::string word;
      std::string meaning;
      for (;; ++entries) {
        const std::uint64_t skipped = scan.skip_entries(reader);
        entries += skipped;
        passed += skipped;
        reader.read_field(word);
        reader.read_field(meaning);
        if (entry_matches(word, last_word)) break;
      }
      ASSERT_LT(2 * entries + 1, values.size()) << shown;
      EXPECT_EQ(word, values[2 * entries]) << shown;
      EXPECT_EQ(meaning, values[2 * entries + 1]) << shown;
      EXPECT_EQ(reader.last_position().line, positions[2 * entries + 1].line) << shown;
      EXPECT_EQ(reader.last_position().offset, positions[2 * entries + 1].offset) << shown;
      if (plain) {
        EXPECT_EQ(2 * entries + 2, values.size()) << shown;
        if (block >= 4096) {
          EXPECT_GT(passed, entries * 9 / 10) << shown;
        }
      }
    }
  }
}

TEST_F(FieldFileTest, NamesMatchIgnoringCaseWhenTheExactOneIsMissing) {
  fs::create_directories("Data");
  write("Data/Dict.TXT", "found\r\n");
  write("exact.txt", "exact\r\n");
  write("EXACT.TXT", "upper\r\n");
  write("twin.txt", "lower\r\n");
  write("TWIN.txt", "first in byte order\r\n");
  ChannelTable table;
  const std::vector<std::pair<std::string, std::string>> cases{
      {"data/dict.txt", "found"},
      {"./DATA/DICT.TXT", "found"},
      {"exact.txt", "exact"},
      {"EXACT.TXT", "upper"},
      {"Exact.txt", "upper"},
      {"twin.TXT", "first in byte order"},
  };
  for (const auto& [name, first_field] : cases) {
    table.open_for_reading(name, 1);
    EXPECT_EQ(table.read_field(1), first_field) << name;
    table.close_channel(1);
  }
  EXPECT_EQ(resolve_file_name("data/dict.txt"), "Data/Dict.TXT");
}

TEST_F(FieldFileTest, ReportsWhereEachFieldBegan) {
  write("data.txt", "ab, cd\r\nef\n  gh\r\"ij\"");
  ChannelTable table;
  table.open_for_reading("data.txt", 1);
  struct Expected {
    std::string value;
    std::uint64_t line, column;
  };
  for (const Expected& e : {Expected{"ab", 1, 1}, Expected{"cd", 1, 5}, Expected{"ef  gh", 2, 1},
                            Expected{"ij", 4, 1}}) {
    EXPECT_EQ(table.read_field(1), e.value);
    EXPECT_EQ(table.last_field_position(1).line, e.line) << e.value;
    EXPECT_EQ(table.last_field_position(1).column, e.column) << e.value;
  }
  EXPECT_TRUE(table.last_field_traits(1).quoted);
}

}  // namespace
}  // namespace lexideck::fieldfile
