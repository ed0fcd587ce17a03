// Reading every field of FILE through a channel, as a lookup that passed over nothing would: the
// lookup's portable path is held to never being slower than this.
//
//   read_fields FILE
#include <cstdio>

#include "failure.hpp"
#include "fieldfile/channel_table.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  lexideck::fieldfile::ChannelTable channels;
  std::size_t fields = 0;
  try {
    channels.open_for_reading(argv[1], 1);
    for (;; ++fields) channels.read_field_view(1);
  } catch (const lexideck::Failure& failure) {
    if (failure.number() != static_cast<int>(lexideck::FailureNumber::kInputPastEndOfFile)) {
      return 1;
    }
  }
  std::printf("%zu fields\n", fields);
  return 0;
}
