// lexideck-dict dump: every field of a file, as the reader returns them.
#include <ostream>
#include <string>

#include "charset/cp437.hpp"
#include "tools/code_page_option.hpp"
#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/commands.hpp"

namespace lexideck::tools {
namespace {

// Prints a data file field by field in a form that shows every byte, and ends with the failure
// that stopped the reading. run_dump sorts its arguments, settles the code page, opens the file
// and then passes each field to write_quoted until the reader throws. Reaching the end of the file
// is such a failure too, and the one that means success. The two strings handed round are buffers
// reused from field to field.
constexpr int kChannel = 1;

void write_quoted(std::ostream& out, const std::string& value, bool bytes_only,
                  const charset::CodePage& page, std::string& line) {
  static constexpr char kHex[] = "0123456789abcdef";
  line.clear();
  line += '"';
  // Unsigned, so that bytes from 128 up compare as such and give valid indexes into kHex.
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c >= 0x20 && c <= 0x7E) {
      line += static_cast<char>(c);
    } else if (c >= 0x80 && !bytes_only) {
      charset::append_utf8(line, page.to_unicode(c));
    } else {
      // Left for this branch are control bytes, 0x7F and, with --bytes, the upper half: 0x0D has
      // the halves 0 and 13 and becomes \x0D.
      line += "\\x";
      line += kHex[c >> 4];
      line += kHex[c & 0xF];
    }
  }
  line += "\"\n";
  out << line;
}

}  // namespace

int run_dump(Arguments args, std::ostream& out, std::ostream& err) {
  bool bytes_only = false;
  std::string_view file;
  bool options_ended = false;
  const charset::CodePage* page = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" is a file name, hence the test on the length.
    const bool option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (option && arg == "--") {
      options_ended = true;
    } else if (option && arg == "--bytes") {
      bytes_only = true;
    } else if (std::string error; option && take_code_page_option(args, i, page, error)) {
      // Must stop here: a null page further down means that no option was given, and ldeck.dat
      // would be asked instead.
      if (page == nullptr) {
        err << "lexideck-dict dump: " << error << '\n';
        return kExitUsage;
      }
    } else if (file.empty() && !option) {
      file = arg;
    } else {
      err << "lexideck-dict dump: unexpected argument '" << arg << "'\n";
      return kExitUsage;
    }
  }
  if (file.empty()) {
    err << "lexideck-dict dump: no FILE given (see lexideck-dict dump --help)\n";
    return kExitUsage;
  }

  if (page == nullptr) {
    std::string error;
    page = code_page_of_set(error);
    if (page == nullptr) {
      err << "lexideck-dict dump: " << error << " (--code-page N reads the file in page N)\n";
      return kExitUsage;
    }
  }

  fieldfile::ChannelTable channels;
  std::string value;
  std::string line;
  try {
    // Opened in a try of its own, because a failure here has no line or column to report.
    channels.open_for_reading(file, kChannel);
  } catch (const Failure& failure) {
    out << "error " << failure.number() << ": " << failure.message() << '\n';
    err << "lexideck-dict: " << file << ": cannot be opened (error " << failure.number() << ": "
        << failure.message() << ")\n";
    return kExitFailed;
  }
  try {
    // Only an exception ends this loop.
    for (;;) {
      channels.read_field(kChannel, value);
      write_quoted(out, value, bytes_only, *page, line);
    }
  } catch (const Failure& failure) {
    out << "error " << failure.number() << ": " << failure.message() << '\n';
    // The expected end of a complete file, so nothing goes to `err`.
    if (failure.number() == static_cast<int>(FailureNumber::kInputPastEndOfFile)) return kExitOk;
    const fieldfile::FieldPosition where = channels.last_field_position(kChannel);
    err << "lexideck-dict: " << file << ':' << where.line << ':' << where.column << ": error "
        << failure.number() << ": " << failure.message() << "; the program reads no further\n";
    return kExitFailed;
  }
}

}  // namespace lexideck::tools
