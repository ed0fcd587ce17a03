// The problems `lexideck-dict check` finds in data files, and the log that prints and counts them.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::tools {

enum class ProblemKind {
  // Errors: the program cannot read the data as meant (or cannot start, or ends).
  kCannotOpen,
  kTooFewFields,
  kLineFeeds,
  kFieldTooLong,
  kReadFailure,
  kEmptyLine,
  kSplitLine,
  kHelpTooFewLines,
  kHelpLineEnd,
  kLostLetters,
  kUnknownCodePage,
  // Warnings: the data read as meant, but something in them can never be shown or found.
  kCaseOnlyMatch,
  kEmptyWord,
  kWordWithoutMeaning,
  kHiddenEntry,
  kHelpLinesNeverShown,
  kHelpLineTooWide,
  kLooksLikeUtf8,
  kMeaningTooLong,
  kMenuLineSpills,
};
constexpr std::size_t kProblemKindCount = 20;

enum class Severity { kError, kWarning };
Severity severity_of(ProblemKind kind);

// A few words naming the kind, for the "and N more" lines.
std::string_view problem_kind_label(ProblemKind kind);

struct Problem {
  ProblemKind kind;
  std::string file;                              // as shown to the user
  std::optional<fieldfile::FieldPosition> where;  // line and column, when the problem has a place
  std::string text;
};

// Prints each problem as "FILE:LINE:COLUMN: text" (or "FILE: text"; warnings say "warning: "
// before the text), at most `shown_per_kind` of each kind per file (0: all of them), and counts
// them all. With no stream it only counts and keeps the first ones of each kind, which is what
// import needs from its read-back.
class ProblemLog {
 public:
  ProblemLog(std::ostream* out, std::size_t shown_per_kind);

  void report(Problem problem);
  // Counts `n` more problems of a kind in the current file without their texts, when the finder
  // of them kept only the ones that can be shown.
  void add_unshown(ProblemKind kind, const std::string& file, std::uint64_t n);
  // How many of each kind a file shows (0: all of them).
  std::size_t shown_per_kind() const { return shown_per_kind_; }
  // Ends a file: prints how many of each kind were not shown, and starts the file counts afresh.
  void finish_file();

  std::uint64_t total() const { return total_; }
  std::uint64_t file_total() const { return file_total_; }
  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return total_ - errors_; }
  std::uint64_t file_errors() const { return file_errors_; }
  std::uint64_t file_warnings() const { return file_total_ - file_errors_; }
  std::uint64_t count(ProblemKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  const std::vector<Problem>& kept() const { return kept_; }

 private:
  std::ostream* out_;
  std::size_t shown_per_kind_;
  void count(ProblemKind kind, std::uint64_t n);

  std::uint64_t total_ = 0;
  std::uint64_t file_total_ = 0;
  std::uint64_t errors_ = 0;
  std::uint64_t file_errors_ = 0;
  std::array<std::uint64_t, kProblemKindCount> counts_{};
  std::array<std::uint64_t, kProblemKindCount> file_counts_{};
  std::string file_;  // the file the current counts belong to
  std::vector<Problem> kept_;
};

// A value for a message: in double quotes, as UTF-8 through the PC character table (so control
// bytes show as the PC's glyphs), cut after `limit` characters with "...".
std::string shown_value(std::string_view cp437, std::size_t limit = 40);
// The code page shown_value prints the files' bytes through: 437 unless the command set another
// (the page the set's ldeck.dat names), before it reports anything.
void set_shown_page(const charset::CodePage& page);
const charset::CodePage& shown_page();

// "1 problem", "3 problems".
std::string count_of(std::uint64_t n, std::string_view singular, std::string_view plural);

// "2 problems, 1 warning", "3 warnings", "no problems".
std::string problems_and_warnings(std::uint64_t errors, std::uint64_t warnings);

}  // namespace lexideck::tools
