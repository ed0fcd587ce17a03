// The field rules over a block buffer. Plain fields (the common case: an ordinary first byte,
// ended by a comma or a CR inside the block) are taken in place by read_plain_field; everything
// else goes through the byte-at-a-time rules below it, which see NUL and Ctrl-Z only through
// peek().
#include "fieldfile/field_reader.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "failure.hpp"

namespace lexideck::fieldfile {
namespace {

constexpr int kEnd = -1;

[[noreturn]] void fail(FailureNumber number) { throw Failure(number); }


void append_checked(std::string& value, std::string_view run) {
  if (value.size() + run.size() > kMaxFieldLength) fail(FailureNumber::kIllegalFunctionCall);
  value.append(run);
}

}  // namespace

std::span<const unsigned char> ByteSource::next_block() {
  throw std::logic_error("this source does not lend blocks");
}

// Whole windows and one more, so a mask may read the last window of the block in full, and the
// byte after it.
std::size_t padded_block_size(std::size_t bytes) {
  return (bytes + kWindowSize - 1) / kWindowSize * kWindowSize + kWindowSize;
}

MemorySource::MemorySource(std::string_view bytes, std::size_t most_per_read, bool lend)
    : bytes_(bytes), most_per_read_(most_per_read == 0 ? 1 : most_per_read), lend_(lend) {
  if (lend_) {
    most_per_read_ = std::min(most_per_read_, std::max<std::size_t>(bytes_.size(), 1));
    block_.reset(new unsigned char[padded_block_size(most_per_read_)]);
  }
}

std::size_t MemorySource::read(unsigned char* into, std::size_t room) {
  const std::size_t n = std::min({room, most_per_read_, bytes_.size()});
  std::copy_n(bytes_.data(), n, into);
  bytes_.remove_prefix(n);
  return n;
}

std::span<const unsigned char> MemorySource::next_block() {
  if (!lend_) return ByteSource::next_block();
  const std::size_t n = read(block_.get(), most_per_read_);
  // What lies past the data means nothing, but is never memory that was not written.
  std::fill(block_.get() + n, block_.get() + padded_block_size(n), 0xA5);
  return {block_.get(), n};
}

FieldReader::FieldReader(ByteSource& source, ReaderOptions options)
    : source_(source),
      block_size_(options.block_size == 0 ? 1 : options.block_size),
      masks_(stop_masks(options.scan_path)) {
  if (!source_.lends_blocks()) {
    buffer_.reset(new unsigned char[padded_block_size(block_size_)]());
    data_ = buffer_.get();
  }
}

// The next byte of the data, or kEnd. NUL bytes are dropped here, and the first Ctrl-Z ends the
// data for good.
int FieldReader::peek() {
  for (;;) {
    if (pos_ == end_) {
      if (at_end_) return kEnd;
      refill();
      continue;
    }
    const unsigned char byte = data_[pos_];
    if (is_in(byte, kNul)) {
      ++pos_;
      continue;
    }
    if (is_in(byte, kCtrlZ)) {
      at_end_ = true;
      pos_ = end_;
      return kEnd;
    }
    return byte;
  }
}

// Consumes the byte peek() returned, keeping count of lines.
void FieldReader::advance() {
  const unsigned char byte = data_[pos_];
  const std::uint64_t offset = base_offset_ + pos_;
  ++pos_;
  if (byte == '\r') {
    ++line_;
    line_start_ = offset + 1;
    previous_was_cr_ = true;
  } else if (byte == '\n') {
    if (!previous_was_cr_) ++line_;
    line_start_ = offset + 1;
    previous_was_cr_ = false;
  } else {
    previous_was_cr_ = false;
  }
}

void FieldReader::refill() {
  std::size_t n = 0;
  if (buffer_) {
    n = source_.read(buffer_.get(), block_size_);
  } else {
    const std::span<const unsigned char> block = source_.next_block();
    data_ = block.data();
    n = block.size();
  }
  base_offset_ += end_;
  pos_ = 0;
  end_ = n;
  mask_window_ = kNoWindow;
  if (n == 0) at_end_ = true;
}

// The first byte at or after buffer index `p` that the mask marks, or end_. A window's mask is
// found once, so that finding the end of each short field costs a shift and a count, not a scan.
std::size_t FieldReader::next_stop(MaskFunction mask, std::size_t p) {
  while (p < end_) {
    const std::size_t window = p & ~(kWindowSize - 1);
    if (window != mask_window_ || mask != mask_function_) {
      mask_bits_ = mask(data_ + window);
      // Bytes past the data count as stops, so a search never runs beyond it.
      if (window + kWindowSize > end_) mask_bits_ |= ~std::uint64_t{0} << (end_ - window);
      mask_window_ = window;
      mask_function_ = mask;
    }
    const std::uint64_t bits = mask_bits_ >> (p - window);
    if (bits != 0) return p + static_cast<std::size_t>(__builtin_ctzll(bits));
    p = window + kWindowSize;
  }
  return end_;
}

// The run of ordinary bytes at the read position, within the buffer; consumed.
std::string_view FieldReader::take_run(MaskFunction mask) {
  const std::size_t start = pos_;
  pos_ = next_stop(mask, pos_);
  if (pos_ != start) previous_was_cr_ = false;
  return {reinterpret_cast<const char*>(data_ + start), pos_ - start};
}

void FieldReader::skip_blanks() {
  while (pos_ < end_ && data_[pos_] == ' ') ++pos_;  // blanks need no line counting
  while (peek() == ' ') advance();
}

// After a line feed inside an unquoted field: the rest of the run of line feeds and one carriage
// return directly after it are dropped too.
void FieldReader::drop_line_feeds() {
  last_traits_.joined_line_feeds = true;
  while (peek() == '\n') advance();
  if (peek() == '\r') advance();
}

// A CR ends a field and takes a directly following LF with it.
void FieldReader::consume_line_end() {
  advance();
  if (peek() == '\n') advance();
}

// A comma or a CR (with its LF) ends an unquoted field: consumed, true. Anything else stays.
bool FieldReader::take_separator(int c) {
  if (c == ',') {
    advance();
    return true;
  }
  if (c == '\r') {
    consume_line_end();
    return true;
  }
  return false;
}

void FieldReader::mark_field_start() {
  const std::uint64_t offset = base_offset_ + pos_;
  last_position_ = {offset, line_, offset - line_start_ + 1};
}

// The common case, taken before anything else: the field starts at the read position with a
// byte that begins an unquoted field and ends at a comma or CR inside the buffer. Its value is
// the run less its trailing blanks, seen in place in the buffer. Anything else is left to the
// full rules.
bool FieldReader::read_plain_field(std::string_view& value) {
  if (pending_line_feed_check_) {
    pending_line_feed_check_ = false;
    if (peek() == '\n') advance();
  }
  if (pos_ >= end_ || is_in(data_[pos_], kNotPlainFirst)) return false;
  const std::size_t stop = next_stop(masks_.unquoted, pos_);
  if (stop == end_) return false;
  const unsigned char separator = data_[stop];
  if (!is_in(separator, kComma | kCarriageReturn)) return false;
  const unsigned char* start = data_ + pos_;
  std::size_t length = stop - pos_;
  while (length > 0 && start[length - 1] == ' ') --length;
  if (length > kMaxFieldLength) return false;

  last_traits_ = {};
  mark_field_start();
  value = {reinterpret_cast<const char*>(start), length};
  pos_ = stop + 1;
  if (separator == ',') {
    previous_was_cr_ = false;
    return true;
  }
  ++line_;
  line_start_ = base_offset_ + pos_;
  previous_was_cr_ = true;
  // The line feed of a CR LF. When it is not the very next byte (the CR ends the block, or NUL
  // bytes lie between), the next read looks for it: the view points into the buffer, which must
  // not be refilled before the value has been taken.
  if (pos_ < end_ && data_[pos_] == '\n') {
    ++pos_;
    line_start_ = base_offset_ + pos_;
    previous_was_cr_ = false;
  } else {
    pending_line_feed_check_ = true;
  }
  return true;
}

BlockInPlace FieldReader::block_in_place() const {
  // A line feed that may belong to the last CR is the reader's to settle (it may need a refill,
  // and a refill may fail).
  if (pending_line_feed_check_) return {data_, pos_, pos_};
  return {data_, pos_, end_};
}

void FieldReader::pass_over(const PassedOver& passed) {
  pos_ = passed.end;
  if (passed.line_ends != 0) {
    line_ += passed.line_ends;
    line_start_ = base_offset_ + passed.after_last_line_end;
  }
  previous_was_cr_ = false;  // the last field ended at a comma or after an LF
}

std::string_view FieldReader::read_field_view() {
  std::string_view view;
  if (read_plain_field(view)) return view;
  read_field(scratch_);
  return scratch_;
}

void FieldReader::read_field(std::string& value) {
  try {
    std::string_view view;
    if (read_plain_field(view)) {
      value.assign(view);
      return;
    }
    last_traits_ = {};
    value.clear();
    skip_blanks();
    const int first = peek();
    mark_field_start();
    if (first == kEnd) fail(FailureNumber::kInputPastEndOfFile);
    if (first == '"') {
      last_traits_.quoted = true;
      read_quoted(value);
    } else {
      read_unquoted(value);
    }
  } catch (const std::bad_alloc&) {
    fail(FailureNumber::kOutOfStringSpace);
  }
}

void FieldReader::read_quoted(std::string& value) {
  advance();  // the opening quote
  for (;;) {
    append_checked(value, take_run(masks_.quoted));
    const int c = peek();
    if (c == kEnd) return;  // an unclosed quote ends with the data
    if (!is_in(static_cast<unsigned char>(c), kQuotedStops)) continue;  // past a dropped NUL
    advance();
    if (c == '"') break;
    const char line_end = static_cast<char>(c);  // a CR or LF, kept inside the quotes
    append_checked(value, std::string_view(&line_end, 1));
  }
  skip_blanks();
  // Anything but a comma or CR stays and begins the next field.
  take_separator(peek());
}

void FieldReader::read_unquoted(std::string& value) {
  // A leading tab or leading line feeds directly followed by a quote make the special form.
  // Consuming them first changes nothing for an ordinary field: it drops both anyway.
  const int first = peek();
  if (first == '\t') {
    advance();
    if (peek() == '"') return read_between_quotes_unquoted(value);
  } else if (first == '\n') {
    advance();
    last_traits_.joined_line_feeds = true;
    while (peek() == '\n') advance();
    if (peek() == '"') return read_between_quotes_unquoted(value);
    if (peek() == '\r') advance();
  }

  bool started = false;              // past the leading blanks and tabs
  bool any_content = first == '\t';  // a byte other than blanks and line feeds was seen
  std::size_t pending_blanks = 0;    // trailing blanks, kept only if more text follows
  for (;;) {
    std::string_view run = take_run(masks_.unquoted);
    if (!run.empty()) {
      if (run.find_first_not_of(' ') != std::string_view::npos) any_content = true;
      if (!started) {
        const auto lead = run.find_first_not_of(" \t");
        if (lead == std::string_view::npos) continue;
        run.remove_prefix(lead);
        started = true;
      }
      const auto last = run.find_last_not_of(' ');
      if (last == std::string_view::npos) {
        pending_blanks += run.size();
        continue;
      }
      if (value.size() + pending_blanks + last + 1 > kMaxFieldLength) {
        fail(FailureNumber::kIllegalFunctionCall);
      }
      value.append(pending_blanks, ' ');
      value.append(run.substr(0, last + 1));
      pending_blanks = run.size() - (last + 1);
      continue;
    }
    const int c = peek();
    if (c == kEnd) {
      // Nothing but blanks and line feeds before the end of the data: no field is left.
      if (!any_content) fail(FailureNumber::kInputPastEndOfFile);
      return;
    }
    if (!is_in(static_cast<unsigned char>(c), kUnquotedStops)) continue;  // past a dropped NUL
    if (take_separator(c)) return;
    // A line feed (NUL and Ctrl-Z never get here: peek() handles them).
    advance();
    drop_line_feeds();
  }
}

void FieldReader::read_between_quotes_unquoted(std::string& value) {
  advance();  // the quote
  bool closed = false;
  for (;;) {
    std::string_view run = take_run(masks_.between_quotes);
    if (!closed) append_checked(value, run);
    const int c = peek();
    if (c == kEnd) return;
    if (!is_in(static_cast<unsigned char>(c), kBetweenQuotesStops)) continue;  // a dropped NUL
    if (take_separator(c)) return;
    advance();
    if (c == '"') {
      closed = true;  // what follows the second quote is dropped
    } else {
      drop_line_feeds();
    }
  }
}

}  // namespace lexideck::fieldfile
