// The problem log of lexideck-dict check.
#include "tools/check/problems.hpp"

#include <ostream>

#include "charset/cp437.hpp"

namespace lexideck::tools {

std::string_view problem_kind_label(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kCannotOpen: return "files that cannot be opened";
    case ProblemKind::kCaseOnlyMatch: return "names found only ignoring case";
    case ProblemKind::kTooFewFields: return "missing fields";
    case ProblemKind::kLineFeeds: return "fields joined by line feeds";
    case ProblemKind::kFieldTooLong: return "fields over 32767 characters";
    case ProblemKind::kReadFailure: return "read failures";
    case ProblemKind::kEmptyWord: return "empty words";
    case ProblemKind::kEmptyLine: return "empty lines";
    case ProblemKind::kSplitLine: return "lines split by an unquoted comma";
    case ProblemKind::kWordWithoutMeaning: return "words without a meaning";
    case ProblemKind::kHiddenEntry: return "entries that can never be shown";
    case ProblemKind::kHelpLineCount: return "wrong line counts";
    case ProblemKind::kHelpLineTooWide: return "lines over 80 columns";
    case ProblemKind::kHelpLineEnd: return "lines holding a line end";
  }
  return "problems";
}

ProblemLog::ProblemLog(std::ostream* out, std::size_t shown_per_kind)
    : out_(out), shown_per_kind_(shown_per_kind) {}

void ProblemLog::report(Problem problem) {
  const auto k = static_cast<std::size_t>(problem.kind);
  ++total_;
  ++file_total_;
  ++counts_[k];
  file_ = problem.file;
  const bool shown = shown_per_kind_ == 0 || ++file_counts_[k] <= shown_per_kind_;
  if (!shown) return;
  if (out_) {
    *out_ << problem.file << ':';
    if (problem.where) *out_ << problem.where->line << ':' << problem.where->column << ':';
    *out_ << ' ' << problem.text << '\n';
  }
  if (!out_ || counts_[k] <= shown_per_kind_) kept_.push_back(std::move(problem));
}

void ProblemLog::finish_file() {
  if (out_ && shown_per_kind_ != 0) {
    for (std::size_t k = 0; k < kProblemKindCount; ++k) {
      if (file_counts_[k] <= shown_per_kind_) continue;
      *out_ << file_ << ": and " << file_counts_[k] - shown_per_kind_ << " more "
            << problem_kind_label(static_cast<ProblemKind>(k)) << " (--all shows every one)\n";
    }
  }
  file_counts_ = {};
  file_total_ = 0;
}

std::string shown_value(std::string_view cp437, std::size_t limit) {
  const bool cut = cp437.size() > limit;
  std::string text = "\"";
  text += charset::cp437_to_utf8(cut ? cp437.substr(0, limit) : cp437);
  text += cut ? "...\"" : "\"";
  return text;
}

std::string count_of(std::uint64_t n, std::string_view singular, std::string_view plural) {
  return std::to_string(n) + " " + std::string(n == 1 ? singular : plural);
}

}  // namespace lexideck::tools
