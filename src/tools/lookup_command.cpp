// lexideck-dict lookup: the program's dictionary search without its screen.
#include <ostream>
#include <string>

#include "charset/cp437.hpp"
#include "datafiles/data_files.hpp"
#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/commands.hpp"

namespace lexideck::tools {

int run_lookup(Arguments args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: lexideck-dict lookup FILE WORD\n";
    return kExitUsage;
  }
  constexpr int kChannel = datafiles::kDictionaryChannel;
  const std::string word = charset::utf8_to_cp437(args[1]);

  fieldfile::ChannelTable channels;
  try {
    channels.open_for_reading(args[0], kChannel);
  } catch (const Failure& failure) {
    err << "lexideck-dict lookup: " << args[0] << ": " << failure.message() << '\n';
    return kExitUsage;
  }

  // Words are compared where they lie in the read buffer: entries that cannot match are passed
  // over in place, and the one that may is read field by field, so only its meaning is copied.
  try {
    for (;;) {
      channels.skip_entries(kChannel, word);
      const std::string_view entry_word = channels.read_field_view(kChannel);
      const bool match = datafiles::entry_matches(entry_word, word);
      const std::string_view meaning = channels.read_field_view(kChannel);
      if (match) {
        out << charset::cp437_to_utf8(meaning) << '\n';
        return kExitOk;
      }
    }
  } catch (const Failure&) {
    err << "Word not found\n";
    return kExitFailed;
  }
}

}  // namespace lexideck::tools
