// The problem log of lexideck-dict check.
#include "tools/check/problems.hpp"

#include <ostream>

#include "charset/cp437.hpp"

namespace lexideck::tools {

// Counts findings by kind, for the whole run and for the file at hand, prints them up to a limit,
// and builds the wording of messages. A finding enters through report or add_unshown, and both go
// through ProblemLog::count, which asks severity_of whether it is also an error. finish_file then
// tells what the limit held back and clears the per-file numbers, so it must follow a file's last
// finding. severity_of goes by position in the enum: kinds before kCaseOnlyMatch are errors, so a
// new error kind must stand ahead of it.
Severity severity_of(ProblemKind kind) {
  return kind < ProblemKind::kCaseOnlyMatch ? Severity::kError : Severity::kWarning;
}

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
    case ProblemKind::kHelpTooFewLines: return "missing help lines";
    case ProblemKind::kHelpLinesNeverShown: return "help lines never shown";
    case ProblemKind::kHelpLineTooWide: return "lines over 80 columns";
    case ProblemKind::kHelpLineEnd: return "lines holding a line end";
    case ProblemKind::kLostLetters: return "values with '?' in place of letters";
    case ProblemKind::kUnknownCodePage: return "code pages the program does not know";
    case ProblemKind::kLooksLikeUtf8: return "signs of UTF-8";
    case ProblemKind::kMeaningTooLong: return "meanings too long for the result screen";
    case ProblemKind::kMenuLineSpills: return "menu lines that run over";
  }
  return "problems";
}

ProblemLog::ProblemLog(std::ostream* out, std::size_t shown_per_kind)
    : out_(out), shown_per_kind_(shown_per_kind) {}

void ProblemLog::count(ProblemKind kind, std::uint64_t n) {
  total_ += n;
  file_total_ += n;
  counts_[static_cast<std::size_t>(kind)] += n;
  if (severity_of(kind) == Severity::kError) {
    errors_ += n;
    file_errors_ += n;
  }
}

void ProblemLog::add_unshown(ProblemKind kind, const std::string& file, std::uint64_t n) {
  if (n == 0) return;
  count(kind, n);
  file_ = file;
  // finish_file prints this count less the limit, so the finder must already have reported as many
  // as the limit: 20 reported and 5 added here give "and 5 more".
  file_counts_[static_cast<std::size_t>(kind)] += n;
}

void ProblemLog::report(Problem problem) {
  const auto k = static_cast<std::size_t>(problem.kind);
  count(problem.kind, 1);
  file_ = problem.file;
  // With a limit of 0 the test stops before the file count is raised; finish_file prints no
  // remainder then.
  const bool shown = shown_per_kind_ == 0 || ++file_counts_[k] <= shown_per_kind_;
  if (!shown) return;
  if (out_) {
    *out_ << problem.file << ':';
    if (problem.where) *out_ << problem.where->line << ':' << problem.where->column << ':';
    *out_ << ' ';
    if (severity_of(problem.kind) == Severity::kWarning) *out_ << "warning: ";
    *out_ << problem.text << '\n';
  }
  // With a stream, the limit on kept problems spans all files, and a limit of 0 keeps none.
  // Without a stream it starts afresh after each finish_file.
  if (!out_ || counts_[k] <= shown_per_kind_) kept_.push_back(std::move(problem));
}

void ProblemLog::finish_file() {
  if (out_ && shown_per_kind_ != 0) {
    for (std::size_t k = 0; k < kProblemKindCount; ++k) {
      // Passing over counts within the limit also keeps the unsigned subtraction below from
      // wrapping.
      if (file_counts_[k] <= shown_per_kind_) continue;
      *out_ << file_ << ": and " << file_counts_[k] - shown_per_kind_ << " more "
            << problem_kind_label(static_cast<ProblemKind>(k)) << " (--all shows every one)\n";
    }
  }
  file_counts_ = {};
  file_total_ = 0;
  file_errors_ = 0;
}

namespace {
const charset::CodePage* g_shown_page = nullptr;
}  // namespace

// Only the address is stored, so the page must outlive every later shown_value.
void set_shown_page(const charset::CodePage& page) { g_shown_page = &page; }

const charset::CodePage& shown_page() {
  return g_shown_page != nullptr ? *g_shown_page : charset::default_code_page();
}

std::string shown_value(std::string_view cp437, std::size_t limit) {
  // The limit counts bytes before the conversion, so the cut cannot split a UTF-8 sequence.
  const bool cut = cp437.size() > limit;
  std::string text = "\"";
  text += shown_page().to_utf8(cut ? cp437.substr(0, limit) : cp437);
  text += cut ? "...\"" : "\"";
  return text;
}

std::string count_of(std::uint64_t n, std::string_view singular, std::string_view plural) {
  return std::to_string(n) + " " + std::string(n == 1 ? singular : plural);
}

std::string problems_and_warnings(std::uint64_t errors, std::uint64_t warnings) {
  // Errors are named even when there are none: 0 and 3 give "no problems, 3 warnings".
  std::string text =
      errors == 0 ? std::string("no problems") : count_of(errors, "problem", "problems");
  if (warnings > 0) text += ", " + count_of(warnings, "warning", "warnings");
  return text;
}

}  // namespace lexideck::tools
