// The checks of each kind of data file: the configuration file, a dictionary and the help file.
// Each reads its file once, front to back, through the program's own reader on an open channel
// and reports what it finds to a ProblemLog under the given file name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/data_files.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/check/problems.hpp"

namespace lexideck::tools {

// Counts the fields that begin on each line, so that a line holding too many (an unquoted comma)
// or a lone empty one (an empty line) can be named. A field that begins where a quoted field
// holding line ends stopped belongs to that quoted field's line.
class LineTally {
 public:
  struct Line {
    std::uint64_t number = 0;
    fieldfile::FieldPosition first;  // where its first field began
    std::uint64_t fields = 0;
    bool lone_empty = false;  // one unquoted empty field and nothing else
  };

  // Counts the field read last; returns the line this field's start completed, if any.
  std::optional<Line> add(const fieldfile::FieldPosition& position, const std::string& value,
                          const fieldfile::FieldTraits& traits);
  // The last line, once the file is read.
  std::optional<Line> finish();
  const std::optional<Line>& current() const { return current_; }

 private:
  std::optional<Line> current_;
  std::uint64_t continues_on_ = 0;  // the line where the previous (quoted) field ended
};

struct ConfigurationCheck {
  std::vector<std::string> fields;  // the fields the program reads, at most four
  std::vector<fieldfile::FieldPosition> positions;
  // The code page of the fifth field: 437 when there is none (or it names no page, reported).
  const charset::CodePage* page = &charset::default_code_page();
  bool page_named = false;  // a fifth field names a page the program knows
};
ConfigurationCheck check_configuration(fieldfile::ChannelTable& channels, int channel,
                                       const std::string& file, ProblemLog& log);

struct DictionaryCheck {
  std::uint64_t fields = 0;
  std::uint64_t entries = 0;   // complete word and meaning pairs read
  bool read_to_end = false;    // false when a failure stopped the reading
  std::uint64_t hidden = 0;
};
// Called with every field value read, in order (import compares its read-back with it).
using FieldObserver = std::function<void(std::uint64_t field, const std::string& value)>;
DictionaryCheck check_dictionary(fieldfile::ChannelTable& channels, int channel,
                                 const std::string& file, ProblemLog& log,
                                 const FieldObserver& observer = {});

struct HelpCheck {
  std::uint64_t lines = 0;  // fields read
};
constexpr std::uint64_t kHelpLines = 22;
constexpr std::size_t kScreenColumns = datafiles::kScreenColumns;
HelpCheck check_help_file(fieldfile::ChannelTable& channels, int channel, const std::string& file,
                          ProblemLog& log);

}  // namespace lexideck::tools
