// The field reader: the rules that turn the byte stream of a text field file into fields.
//
// A text field file is read front to back one field at a time. Commas and line ends (CR,
// optionally followed by LF) separate fields; a field may be quoted to keep commas, line ends and
// leading blanks. The reader streams its bytes through one fixed block, so memory stays the same
// whatever the size of the file. README.md beside this file says where each rule is handled.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fieldfile/byte_classes.hpp"
#include "fieldfile/stop_scan.hpp"

namespace lexideck::fieldfile {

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

// Where the reader's bytes come from: a source only reads and lends blocks, and knows nothing of
// fields or lookups.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `room` bytes into `into` and returns how many; 0 only at the end of the data.
  // A failure is thrown as a Failure.
  virtual std::size_t read(unsigned char* into, std::size_t room) = 0;

  // A source that reads into blocks of its own may lend them instead, sparing the reader a copy:
  // the reader then asks for each next block and reads it where it lies until it asks again.
  // A lent block may be read beyond its end, to the end of its last 64-byte window and one byte
  // more (what those bytes hold means nothing). Empty only at the end of the data; a failure
  // is thrown as a Failure.
  virtual bool lends_blocks() const { return false; }
  virtual std::span<const unsigned char> next_block();
};

// The room a block needs for `bytes` of data to be read as lent blocks are read.
std::size_t padded_block_size(std::size_t bytes);

// Bytes held in memory, handed out at most `most_per_read` at a time (the tests and the fuzzer
// use it to put block edges anywhere): copied into the reader's block, or, when `lend`, copied
// into a block of its own and lent, as a file's blocks are.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t most_per_read = ~std::size_t{0},
                        bool lend = false);
  std::size_t read(unsigned char* into, std::size_t room) override;
  bool lends_blocks() const override { return lend_; }
  std::span<const unsigned char> next_block() override;

 private:
  std::string_view bytes_;
  std::size_t most_per_read_;
  bool lend_;
  std::unique_ptr<unsigned char[]> block_;  // what is lent, when lending
};

// What a pass over whole entries where they lie in the block (the lookups' scan) tells the reader
// as it moves on: block index `end`, right after a comma or a CR LF, with `line_ends` CR LF line
// ends on the way, the last of them (when any) ending before index `after_last_line_end`.
struct PassedOver {
  std::size_t end = 0;
  std::uint64_t line_ends = 0;
  std::size_t after_last_line_end = 0;
};

// The block as a pass over it in place sees it: `data[pos]` is the read position, `data[end]`
// the end of the data (readable to the end of its last 64-byte window and one byte more).
struct BlockInPlace {
  const unsigned char* data = nullptr;
  std::size_t pos = 0;
  std::size_t end = 0;
};

struct ReaderOptions {
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;
  std::size_t block_size = kDefaultBlockSize;  // bytes asked of the source at a time, at least 1
  ScanPath scan_path = widest_scan_path();
};

class FieldReader {
 public:
  // Allocates the block, unless the source lends its own (std::bad_alloc when there is no
  // memory for it).
  explicit FieldReader(ByteSource& source, ReaderOptions options = {});
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

  // The next field into `value`, reusing its storage. Failures: 62 when no field is left, 5 for
  // a field longer than 32767 characters, 14 when memory runs out, and whatever the source
  // throws. After a failure the reader stays where reading stopped.
  void read_field(std::string& value);
  // The same without a copy where it can: the view stays valid until the next read.
  std::string_view read_field_view();

  // For a pass over whole fields in place (lookup_scan.hpp): the unread bytes of the block, or
  // nothing (pos == end) when the reader must settle something first (a line feed that may
  // belong to the last CR, which may need a refill) or the block is used up. The read position
  // is where a field would begin by the rules.
  BlockInPlace block_in_place() const;
  // Moves past what such a pass went over; the caller vouches for it by the rules.
  void pass_over(const PassedOver& passed);

  // Where the field read last by read_field began, and what the reader noticed about it.
  FieldPosition last_position() const { return last_position_; }
  FieldTraits last_traits() const { return last_traits_; }

 private:
  int peek();
  void advance();
  void refill();
  std::size_t next_stop(MaskFunction mask, std::size_t p);
  std::string_view take_run(MaskFunction mask);
  void skip_blanks();
  void drop_line_feeds();
  void consume_line_end();
  bool take_separator(int c);
  void mark_field_start();

  bool read_plain_field(std::string_view& value);
  void read_quoted(std::string& value);
  void read_unquoted(std::string& value);
  void read_between_quotes_unquoted(std::string& value);

  ByteSource& source_;
  std::size_t block_size_;
  StopMasks masks_;
  std::unique_ptr<unsigned char[]> buffer_;  // the reader's own block, unless the source lends
  const unsigned char* data_ = nullptr;      // the block being read: buffer_ or a lent one
  std::size_t pos_ = 0;  // read position in the buffer
  std::size_t end_ = 0;  // end of the bytes in the buffer
  std::uint64_t base_offset_ = 0;  // file offset of data_[0]
  bool at_end_ = false;
  bool pending_line_feed_check_ = false;  // a CR ended a plain field: is the next byte its LF?
  std::string scratch_;                   // the value behind read_field_view's slow path

  // The stop mask of one window, kept because consecutive short fields share a window.
  static constexpr std::size_t kNoWindow = ~std::size_t{0};
  std::size_t mask_window_ = kNoWindow;
  MaskFunction mask_function_ = nullptr;
  std::uint64_t mask_bits_ = 0;

  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;
  bool previous_was_cr_ = false;

  FieldPosition last_position_;
  FieldTraits last_traits_;
};

}  // namespace lexideck::fieldfile
