// Channels: the small numbers a program opens text field files on, each with its own read
// position. The field rules themselves live in field_reader.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "failure.hpp"
#include "fieldfile/field_reader.hpp"
#include "fieldfile/file_source.hpp"

namespace lexideck::fieldfile {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 15;

class Channel;

// A failure raised by a channel operation carries the caller's step as its place (the
// `where` each operation takes, filled in at the call), so a report names the program's own step
// that failed: the open of a file and each read of it apart.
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
  void open_for_reading(std::string_view name, int channel,
                        RaisingStep where = RaisingStep::here());

  // The next field. Failures: 62 when no field is left, 52 for a channel that is not open,
  // 5 for a field longer than 32767 characters, 57 for a read error, 14 when memory runs out.
  // After a failure the channel stays open where reading stopped.
  std::string read_field(int channel, RaisingStep where = RaisingStep::here());
  // The same, reusing `value`'s storage (for scans that read many fields).
  void read_field(int channel, std::string& value, RaisingStep where = RaisingStep::here());
  // The same without a copy where it can: the view stays valid until the next read, close or
  // open on the channel.
  std::string_view read_field_view(int channel, RaisingStep where = RaisingStep::here());

  // Passes over entries that cannot match a lookup of `prefix` (LookupScan::skip_entries);
  // 0 on a channel that is not open.
  std::uint64_t skip_entries(int channel, std::string_view prefix);

  // A read that would block waits for the file, calling `hook` about every 20 ms (a program
  // keeps its screen shown and its keys taken there), and fails with 57 after the timeout
  // (10 s unless set).
  void set_read_wait_hook(std::function<void()> hook);
  void set_read_timeout(std::chrono::milliseconds timeout);
  // The way of finding stop bytes the channels opened from now on take, for their fields and
  // their lookups' scans (default: the widest the processor runs; a benchmark sets another).
  void set_scan_path(ScanPath path);

  // Closes the channel; closing a channel that is not open does nothing.
  void close_channel(int channel);
  void close_all();

  bool is_open(int channel) const;
  // The path that was opened on the channel (after case-insensitive resolution).
  const std::string& opened_path(int channel) const;
  FieldPosition last_field_position(int channel) const;
  FieldTraits last_field_traits(int channel) const;

 private:
  void open(std::string_view name, int channel);
  Channel& open_channel(int channel);
  const Channel& open_channel(int channel) const;

  ReadWait wait_;  // before the channels, whose sources refer to it
  ScanPath scan_path_ = widest_scan_path();
  std::array<std::unique_ptr<Channel>, kLastChannel + 1> channels_;
};

}  // namespace lexideck::fieldfile
