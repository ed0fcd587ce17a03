// lexideck-dict lookup: the program's dictionary search without its screen.
#include <ostream>
#include <string>

#include "charset/cp437.hpp"
#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/commands.hpp"

namespace lexideck::tools {

int run_lookup(Arguments args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: lexideck-dict lookup FILE WORD\n";
    return kExitUsage;
  }
  constexpr int kChannel = 1;
  const std::string word = charset::utf8_to_cp437(args[1]);

  fieldfile::ChannelTable channels;
  try {
    channels.open_for_reading(args[0], kChannel);
  } catch (const Failure& failure) {
    err << "lexideck-dict lookup: " << args[0] << ": " << failure.message() << '\n';
    return kExitUsage;
  }

  std::string entry_word;
  std::string meaning;
  try {
    for (;;) {
      channels.read_field(kChannel, entry_word);
      channels.read_field(kChannel, meaning);
      if (entry_word.compare(0, word.size(), word) == 0 && entry_word.size() >= word.size()) {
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
