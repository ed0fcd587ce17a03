// The layers hold: every quoted include under src/ is one the README's layout table allows.
//
// The table is the allow list, so the rule a developer reads and the rule the build holds are
// one text. A row names its folders and the folders they use; a folder may include its own
// headers and those of the folders it uses, and of what those use in turn. A folder without a
// row keeps the rules of the folder it lies in. A list of files below the table grants single
// files more, by name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layout {
  std::map<std::string, std::vector<std::string>> uses;          // folder -> folders it uses
  std::map<std::string, std::vector<std::string>> file_extras;   // file -> more folders
  std::vector<std::string> errors;                               // the table itself is wrong
};

std::string trim(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The names written in backticks in a piece of Markdown, trailing slashes dropped.
std::vector<std::string> backticked(const std::string& text) {
  std::vector<std::string> names;
  static const std::regex name("`([^`]+)`");
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
    std::string n = (*it)[1];
    while (n.size() > 1 && n.back() == '/') n.pop_back();
    names.push_back(n);
  }
  return names;
}

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::string inner = trim(row);
  if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == '|') inner.pop_back();
  std::stringstream in(inner);
  for (std::string cell; std::getline(in, cell, '|');) out.push_back(trim(cell));
  return out;
}

bool under_src(const std::string& name) { return name == "src" || name.rfind("src/", 0) == 0; }

std::set<std::string> reachable_from(const Layout& layout, std::vector<std::string> start) {
  std::set<std::string> seen;
  while (!start.empty()) {
    const std::string folder = start.back();
    start.pop_back();
    if (!seen.insert(folder).second) continue;
    const auto it = layout.uses.find(folder);
    if (it != layout.uses.end()) start.insert(start.end(), it->second.begin(), it->second.end());
  }
  return seen;
}

// Reads the first table after the "## Layout" heading and the "- `file` uses `folder`, ..."
// lines that follow it in the same section.
Layout parse_layout(const std::string& readme) {
  Layout layout;
  std::istringstream in(readme);
  std::string line;
  while (std::getline(in, line) && trim(line) != "## Layout") {
  }
  if (!in) {
    layout.errors.push_back("the README has no \"## Layout\" section");
    return layout;
  }
  int uses_column = -1;
  bool in_table = false;
  bool table_done = false;
  while (std::getline(in, line)) {
    const std::string text = trim(line);
    if (text.rfind("## ", 0) == 0) break;
    if (!table_done && text.rfind("|", 0) == 0) {
      const std::vector<std::string> row = cells(text);
      if (!in_table) {
        in_table = true;
        const auto it = std::find(row.begin(), row.end(), "uses");
        if (it == row.end() || row.empty() || row[0] != "folder") {
          layout.errors.push_back("the layout table needs the columns \"folder\" and \"uses\"");
          return layout;
        }
        uses_column = int(it - row.begin());
        continue;
      }
      if (text.find("---") != std::string::npos && text.find('`') == std::string::npos) continue;
      if (int(row.size()) <= uses_column) {
        layout.errors.push_back("layout row without a \"uses\" cell: " + text);
        continue;
      }
      for (const std::string& folder : backticked(row[0])) {
        if (!under_src(folder)) continue;  // tests/, bench/ ...: not held by this check
        layout.uses[folder] = backticked(row[std::size_t(uses_column)]);
      }
      continue;
    }
    if (in_table) table_done = true;
    if (table_done && text.rfind("- `", 0) == 0) {
      const auto uses_at = text.find(" uses ");
      if (uses_at == std::string::npos) continue;
      const std::vector<std::string> file = backticked(text.substr(0, uses_at));
      const std::string rest = text.substr(uses_at, text.find(':', uses_at) - uses_at);
      if (file.size() == 1) layout.file_extras[file[0]] = backticked(rest);
    }
  }
  for (const auto& [folder, used] : layout.uses) {
    for (const std::string& u : used) {
      if (!layout.uses.count(u)) {
        layout.errors.push_back(folder + " uses " + u + ", which has no row of its own");
      }
    }
  }
  // A folder inside another one's tree lies above it: it may use it, so a path reads downward.
  for (const auto& [folder, used] : layout.uses) {
    for (const auto& [outer, unused] : layout.uses) {
      if (outer == folder || outer.ends_with(".*") || folder.rfind(outer + "/", 0) != 0) continue;
      if (!reachable_from(layout, used).count(outer)) {
        layout.errors.push_back(folder + " lies inside " + outer + " but does not use it");
      }
    }
  }
  for (const auto& [file, used] : layout.file_extras) {
    for (const std::string& u : used) {
      if (!layout.uses.count(u)) layout.errors.push_back(file + " uses " + u + ", which has no row");
    }
  }
  return layout;
}

// The folder of the table that a file (path from the repository root) belongs to: the longest
// row that holds it. "src/failure.*" holds src/failure.hpp and src/failure.cpp.
std::string folder_of(const Layout& layout, const std::string& file) {
  std::string best;
  for (const auto& [folder, used] : layout.uses) {
    bool holds;
    if (folder.size() > 2 && folder.ends_with(".*")) {
      const std::string stem = folder.substr(0, folder.size() - 1);  // "src/failure."
      holds = file.rfind(stem, 0) == 0 && file.find('/', stem.size()) == std::string::npos;
    } else {
      holds = file.rfind(folder + "/", 0) == 0;
    }
    if (holds && folder.size() > best.size()) best = folder;
  }
  return best;
}


// Every include under root/src the layout does not allow, as "file:line: why".
std::vector<std::string> violations(const Layout& layout, const fs::path& root) {
  static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
  static const std::set<std::string> sources{".c", ".cc", ".cpp", ".h", ".hpp", ".inc"};
  std::vector<std::string> found;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (entry.is_regular_file() && sources.count(entry.path().extension().string())) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    const std::string file = path.lexically_relative(root).generic_string();
    const std::string from = folder_of(layout, file);
    if (from.empty()) {
      found.push_back(file + ": lies in no folder of the layout table");
      continue;
    }
    std::vector<std::string> start = layout.uses.at(from);
    if (const auto extra = layout.file_extras.find(file); extra != layout.file_extras.end()) {
      start.insert(start.end(), extra->second.begin(), extra->second.end());
    }
    const std::set<std::string> allowed = reachable_from(layout, start);

    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include_line)) continue;
      const std::string name = match[1];
      // Includes name a path under src/; one beside the including file is taken as such.
      std::string target = "src/" + name;
      if (!fs::exists(root / target) && fs::exists(path.parent_path() / name)) {
        target = (path.parent_path() / name).lexically_normal().lexically_relative(root).generic_string();
      }
      const std::string to = folder_of(layout, target);
      const std::string where = file + ":" + std::to_string(number) + ": includes \"" + name + "\"";
      if (to.empty()) {
        found.push_back(where + ", which lies in no folder of the layout table");
      } else if (to != from && !allowed.count(to)) {
        found.push_back(where + " of " + to + ", which " + from + " may not use");
      }
    }
  }
  return found;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST(Layering, EveryIncludeUnderSrcIsAllowedByTheReadmeTable) {
  const fs::path root = LEXIDECK_SOURCE_DIR;
  const Layout layout = parse_layout(read_file(root / "README.md"));
  ASSERT_TRUE(layout.errors.empty()) << joined(layout.errors);
  ASSERT_TRUE(layout.uses.count("src/console")) << "the layout table was not read";
  EXPECT_TRUE(violations(layout, root).empty()) << joined(violations(layout, root));
}

// A small tree with its own README, so the check itself is held to each of its rules.
class LayeringFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lexideck-layering-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }

  fs::path root_;
};

constexpr const char* kFixtureReadme = R"(# x

## Layout

| folder | uses | what |
|---|---|---|
| `src/base.*` | | |
| `src/low` | `src/base.*` | |
| `src/mid` | `src/low` | |
| `src/left`, `src/right` | `src/mid` | |
| `src/top` | `src/left`, `src/right` | |
| `tests/` | all of `src/` | |

Files allowed more than their folder, by name:

- `src/mid/chooser.cpp` uses `src/top`: for the test.

## Next
)";

TEST_F(LayeringFixture, ReportsEachWrongIncludeAndOnlyThose) {
  write("README.md", kFixtureReadme);
  write("src/base.hpp", "");
  write("src/low/low.hpp", "#include \"base.hpp\"\n");
  write("src/mid/mid.hpp", "#include \"low/low.hpp\"\n#include \"base.hpp\"\n");  // reached through low
  write("src/mid/chooser.cpp", "#include \"top/top.hpp\"\n");                    // allowed by name
  write("src/mid/other.cpp", "#include \"top/top.hpp\"\n");                      // not allowed
  write("src/left/left.cpp", "#include \"right/right.hpp\"\n");                  // same row: no
  write("src/right/right.hpp", "// #include \"top/top.hpp\"\n#include \"local.hpp\"\n");
  write("src/right/local.hpp", "");
  write("src/low/sub/deep.cpp", "#include \"mid/mid.hpp\"\n");  // no row: keeps src/low's rules
  write("src/top/top.hpp", "#include \"left/left.hpp\"\n#include <vector>\n");
  write("src/top/stray.cpp", "#include \"nowhere/x.hpp\"\n");
  write("src/loose.cpp", "");

  const Layout layout = parse_layout(read_file(root_ / "README.md"));
  ASSERT_TRUE(layout.errors.empty()) << joined(layout.errors);
  const std::vector<std::string> expected{
      "src/left/left.cpp:1: includes \"right/right.hpp\" of src/right, which src/left may not use",
      "src/loose.cpp: lies in no folder of the layout table",
      "src/low/sub/deep.cpp:1: includes \"mid/mid.hpp\" of src/mid, which src/low may not use",
      "src/mid/other.cpp:1: includes \"top/top.hpp\" of src/top, which src/mid may not use",
      "src/top/stray.cpp:1: includes \"nowhere/x.hpp\", which lies in no folder of the layout table",
  };
  EXPECT_EQ(violations(layout, root_), expected);
}

TEST(LayeringTable, ATableThatCannotBeTrustedIsAnError) {
  struct Case {
    const char* readme;
    const char* error;
  };
  const Case cases[] = {
      {"# x\n", "the README has no \"## Layout\" section"},
      {"## Layout\n| folder | what |\n|---|---|\n| `src/a` | x |\n",
       "the layout table needs the columns \"folder\" and \"uses\""},
      {"## Layout\n| folder | uses | what |\n|---|---|---|\n| `src/a` | `src/b` | x |\n",
       "src/a uses src/b, which has no row of its own"},
      {"## Layout\n| folder | uses | what |\n|---|---|---|\n| `src/a` |\n",
       "layout row without a \"uses\" cell: | `src/a` |"},
      {"## Layout\n| folder | uses | what |\n|---|---|---|\n| `src/a` | `src/a/b` | x |\n"
       "| `src/a/b` | | x |\n",
       "src/a/b lies inside src/a but does not use it"},
  };
  for (const Case& c : cases) {
    const Layout layout = parse_layout(c.readme);
    ASSERT_EQ(layout.errors.size(), 1u) << c.readme;
    EXPECT_EQ(layout.errors[0], c.error);
  }
}

}  // namespace
