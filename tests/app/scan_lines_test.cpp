// The lines a dictionary scan leaves on the screen, held to a replay of its own: the draws of
// std::mt19937_64 from the start-up seed, the height rounded half to even, colours 1 to 15 in
// turn from the scan's start, each line over the ones before; by every vector path. Dictionaries
// on each side of the colour cycle's length and of the runs the scan draws at once, files that
// end without a match, and one that takes the reader through all its slower ways.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <tuple>

#include "console/vector_path.hpp"
#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

using console::VectorPath;

// The fixture's clock reads 12:34:56.78; the generator is seeded with it in hundredths.
constexpr std::uint64_t kStartUpSeed = 4529678;
// The menu's wait polls this many times before its key comes, drawing a line at each, so the
// scan draws over lines already there.
constexpr int kIdlePollsBefore = 40;
// The pixel rows looked at: text rows 19 to 30, where the lines fall, with what lies around them.
constexpr int kBandTop = 288;
constexpr int kBandBottom = 479;
constexpr int kWidth = 640;
constexpr std::uint8_t kLineColours[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Those the processor lacks fall back to the next narrower.
constexpr VectorPath kPaths[] = {VectorPath::portable, VectorPath::avx2, VectorPath::avx512};

struct ScanCase {
  std::string name;
  std::string dictionary;  // bytes of eng-nld.dic
  std::string word;        // typed, then Enter and y
  std::uint64_t lines;     // entries read: up to the match, or all and the read that finds no more
  std::string meaning;     // of the match; empty when none is found
  friend std::ostream& operator<<(std::ostream& out, const ScanCase& c) { return out << c.name; }
};

// "w7", "m7": a word or meaning no typed word here begins.
std::string numbered(char letter, std::size_t number) {
  std::string out(1, letter);
  out += std::to_string(number);
  return out;
}

// `count` entries, the last of them "zebra" when `match_last`.
std::string plain_entries(std::size_t count, bool match_last) {
  std::string out;
  for (std::size_t i = 1; i <= count; ++i) {
    if (match_last && i == count) {
      out += "zebra,zebra";
    } else {
      out += numbered('w', i);
      out += ',';
      out += numbered('m', i);
    }
    out += "\r\n";
  }
  return out;
}

// A field `value` (at least two letters) written in one of the ways the reader takes apart more
// slowly than a plain one; the value read back is not always `value`, but it is one field.
std::string written(std::string_view value, std::size_t style) {
  const std::string_view first = value.substr(0, 1);
  const std::string_view rest = value.substr(1);
  std::string out;
  const auto put = [&out](std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) out += part;
  };
  switch (style % 10) {
    case 0: put({value}); break;
    case 1: put({"\"", value, "\""}); break;
    case 2: put({"\"", value, "\"   "}); break;
    case 3: put({" \t ", value}); break;
    case 4: put({value, "   "}); break;
    case 5: put({first, std::string_view("\0", 1), rest}); break;
    case 6: put({"\t\"", value, "\""}); break;
    case 7: put({first, "\n", rest}); break;
    case 8: put({"\"", value, ", and\r\nmore\""}); break;
    default: put({value, "\"q"}); break;
  }
  return out;
}

// `count` entries written every way in turn, with commas, CR LF and lone CRs between fields (so
// lines hold odd numbers of fields), meanings near the length limit and words that nearly
// match; entry `match` (counted from 1, 0 for none) is "zebras".
std::string hostile_entries(std::size_t count, std::size_t match) {
  static const char* const kNearMisses[] = {"zebr", "Zebra", "zebrA", "zeb"};
  static const char* const kSeparators[] = {",", "\r\n", "\r", ",", "\r\n", "\r\n", "\r"};
  std::string out;
  for (std::size_t i = 1; i <= count; ++i) {
    if (i == match) {
      out += "zebras,\"striped, horse-like\"\r\n";
      continue;
    }
    const std::string word =
        i % 1000 == 0 ? std::string(kNearMisses[i / 1000 % 4]) : numbered('w', i);
    const std::string meaning = i % 997 == 0 ? std::string(32000, 'm') : numbered('m', i);
    out += written(word, i);
    out += kSeparators[i % 7];
    out += written(meaning, i / 3);
    out += kSeparators[i % 5];
  }
  return out;
}

std::vector<ScanCase> scan_cases() {
  std::vector<ScanCase> cases{
      {"NoEntries", "", "zebra", 1, ""},
      {"OneEntry", plain_entries(1, true), "zebra", 1, "zebra"},
  };
  // The colour cycle's length, the most lines drawn at once, the most kept before they are
  // worked out.
  for (const std::size_t count : {14, 15, 16, 4095, 4096, 4097, 16385}) {
    cases.push_back({"Entries" + std::to_string(count), plain_entries(count, true), "zebra", count,
                     "zebra"});
  }
  cases.push_back({"NotFound", plain_entries(5000, false), "zebra", 5001, ""});
  cases.push_back(
      {"LastWordWithoutMeaning", plain_entries(100, false) + "zebra\r\n", "zebra", 101, ""});
  cases.push_back({"NothingReadAfterCtrlZ", hostile_entries(3000, 0) + "\x1A" + "zebra,zebra\r\n",
                   "zebra", 3001, ""});
  // Several of the reader's blocks, the match late in them.
  cases.push_back({"HostileMix", hostile_entries(60000, 59963), "zebra", 59963,
                   "striped, horse-like"});
  return cases;
}

const char* path_name(VectorPath path) {
  switch (path) {
    case VectorPath::portable: return "portable";
    case VectorPath::sse2: return "sse2";
    case VectorPath::avx2: return "avx2";
    case VectorPath::avx512: return "avx512";
  }
  return "?";
}

class ScanLines : public ProgramTest,
                  public ::testing::WithParamInterface<std::tuple<ScanCase, VectorPath>> {
 protected:
  std::vector<std::uint8_t> band() const {
    std::vector<std::uint8_t> out;
    for (int y = kBandTop; y <= kBandBottom; ++y) {
      const auto row = console.screen().pixel_row(y);
      out.insert(out.end(), row.begin(), row.end());
    }
    return out;
  }
};

// The band after `lines` scan lines over `before`, the generator having made `draws_before`
// draws since start-up.
std::vector<std::uint8_t> replayed(std::vector<std::uint8_t> before, std::uint64_t draws_before,
                                   std::uint64_t lines) {
  std::mt19937_64 reference(kStartUpSeed);
  reference.discard(draws_before);
  for (std::uint64_t k = 0; k < lines; ++k) {
    const double fraction = static_cast<double>(reference() >> 11) / 9007199254740992.0;  // 2^53
    // The default rounding mode: to nearest, halves to even.
    const auto y = static_cast<int>(std::nearbyint(fraction * 150 + 300));
    std::fill_n(before.begin() + std::ptrdiff_t(y - kBandTop) * kWidth + 1, kWidth - 1,
                kLineColours[k % 15]);
  }
  return before;
}

// The rows that differ, each with its first differing pixel.
std::vector<std::string> differences(const std::vector<std::uint8_t>& actual,
                                     const std::vector<std::uint8_t>& expected) {
  std::vector<std::string> out;
  for (int y = kBandTop; y <= kBandBottom; ++y) {
    const auto at = std::size_t(y - kBandTop) * kWidth;
    for (std::size_t x = 0; x < kWidth; ++x) {
      if (actual[at + x] == expected[at + x]) continue;
      std::ostringstream what;
      what << "row " << y << " x " << x << ": " << int(actual[at + x]) << ", expected "
           << int(expected[at + x]);
      out.push_back(what.str());
      break;
    }
  }
  return out;
}

TEST_P(ScanLines, MatchAReplayOfTheDraws) {
  const auto& [scan, path] = GetParam();
  write_configuration();
  write_file("eng-nld.dic", scan.dictionary);
  console.set_vector_path(path);
  display.inner.append(
      script({{idle(kIdlePollsBefore), key("1")}, typed(scan.word), keys({kEnter, "y"})}));

  // The program's screens one at a time up to the scan, then the scan alone: the result's wait
  // after it draws lines of its own.
  NextScreen next{ScreenName::start_up};
  while (next.name != ScreenName::dictionary_search) next = run_screen(session, next);
  const std::vector<std::uint8_t> before = band();
  const std::uint64_t draws_before = display.poll_colours.size();  // one idle step per poll
  bool found = true;
  try {
    next = run_screen(session, next);
  } catch (const Failure&) {
    found = false;  // the not-found route's failure
  }

  EXPECT_EQ(found, !scan.meaning.empty());
  if (found) {
    EXPECT_EQ(next.name, ScreenName::search_result);
    EXPECT_EQ(state.meaning, scan.meaning);
  }
  EXPECT_EQ(differences(band(), replayed(before, draws_before, scan.lines)),
            std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Dictionaries, ScanLines,
    ::testing::Combine(::testing::ValuesIn(scan_cases()), ::testing::ValuesIn(kPaths)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + path_name(std::get<1>(info.param));
    });

}  // namespace
}  // namespace lexideck::app::testing
