// Text field files: the channels a program opens them on and the reader of their fields.
//
// A text field file is a byte stream read front to back one field at a time. Commas and line
// ends (CR, optionally followed by LF) separate fields; a field may be quoted to keep commas,
// line ends and leading blanks. The reader streams each file through a fixed buffer, so memory
// stays the same whatever the size of the file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lexideck::fieldfile {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 15;
constexpr std::size_t kMaxFieldLength = 32767;

// Where a field began: byte offset from the start of the file, and line and column counted
// from 1 (a line ends at LF, CR LF or a CR on its own).
struct FieldPosition {
  std::uint64_t offset = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// What the reader noticed about the field read last; the data tool reports these.
struct FieldTraits {
  bool quoted = false;             // began with a double quote
  bool joined_line_feeds = false;  // a line feed inside an unquoted field was dropped
};

class Channel;

class ChannelTable {
 public:
  ChannelTable();
  ~ChannelTable();
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  // Opens the named file for reading on the channel (1 to 15). Failures: 52 for a bad channel
  // or an empty name, 64 for a bad name, 55 when the channel is open, 53 for a missing file or
  // too many open files, 76 for a missing directory, 75 for a directory or other non-file,
  // access refused and other access errors, 70 for a lock conflict, 57 for an I/O error and 7
  // when there is no memory for the buffer.
  void open_for_reading(std::string_view name, int channel);

  // The next field. Failures: 62 when no field is left, 52 for a channel that is not open,
  // 5 for a field longer than 32767 characters, 57 for a read error, 14 when memory runs out.
  // After a failure the channel stays open where reading stopped.
  std::string read_field(int channel);
  // The same, reusing `value`'s storage (for scans that read many fields).
  void read_field(int channel, std::string& value);
  // The same without a copy where it can: the view stays valid until the next read, close or
  // open on the channel.
  std::string_view read_field_view(int channel);

  // Closes the channel; closing a channel that is not open does nothing.
  void close_channel(int channel);
  void close_all();

  bool is_open(int channel) const;
  // The path that was opened on the channel (after case-insensitive resolution).
  const std::string& opened_path(int channel) const;
  FieldPosition last_field_position(int channel) const;
  FieldTraits last_field_traits(int channel) const;

 private:
  Channel& open_channel(int channel);
  const Channel& open_channel(int channel) const;

  std::array<std::unique_ptr<Channel>, kLastChannel + 1> channels_;
};

}  // namespace lexideck::fieldfile
