// The field reader: channels, the byte stream of each, and the field rules.
//
// The rules, in short: blanks before a field are skipped; NUL bytes vanish everywhere; the first
// Ctrl-Z ends the data. A field that starts with a double quote runs to the next double quote,
// taken exactly. Any other field runs to a comma or a CR (a CR takes a directly following LF
// with it), loses its leading blanks and tabs and its trailing blanks, and drops the line feeds
// inside it, so line-feed-only files read as joined lines. A field that begins with a tab, or
// with line feeds, directly followed by a quote is gathered like an unquoted field but keeps only
// the text between its quotes.
#include "fieldfile/channel_table.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "failure.hpp"
#include "fieldfile/file_names.hpp"

namespace lexideck::fieldfile {
namespace {

constexpr int kEnd = -1;
constexpr unsigned char kCtrlZ = 26;

// Bytes that end a run of ordinary bytes, for each kind of field: NUL, Ctrl-Z, CR and LF always,
// and the kind's own separators. The table serves the byte-at-a-time scan; the list serves the
// vector scan.
struct StopTable {
  bool stops[256] = {};
  unsigned char list[6] = {0, kCtrlZ, '\r', '\n', 0, 0};
  int count = 4;
  constexpr explicit StopTable(std::string_view bytes) {
    for (char c : bytes) list[count++] = static_cast<unsigned char>(c);
    for (int i = 0; i < count; ++i) stops[list[i]] = true;
  }
};
constexpr StopTable kUnquotedStops{","};
constexpr StopTable kQuotedStops{"\""};
constexpr StopTable kSpecialStops{",\""};

// The first stop byte in [p, end), or end. Sixteen bytes at a time where SSE2 is there: long
// meanings make this the reader's hot loop. Every stop byte but the separators is a control code
// up to Ctrl-Z, so one unsigned compare finds them all (a tab or another control code is a
// false alarm, checked against the table and passed over).
template <const StopTable& kTable>
const unsigned char* find_stop(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  static_assert(kTable.count == 5 || kTable.count == 6);
  const __m128i control_limit = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  const __m128i separator1 = _mm_set1_epi8(static_cast<char>(kTable.list[4]));
  const __m128i separator2 = _mm_set1_epi8(static_cast<char>(kTable.list[kTable.count - 1]));
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, control_limit), chunk);
    const __m128i separators =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, separator1), _mm_cmpeq_epi8(chunk, separator2));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, separators)));
    while (mask != 0) {
      const int i = __builtin_ctz(mask);
      if (kTable.stops[p[i]]) return p + i;
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  while (p < end && !kTable.stops[*p]) ++p;
  return p;
}

[[noreturn]] void fail(FailureNumber number) { throw Failure(number); }

FailureNumber open_failure(int error) {
  switch (error) {
    case ENOENT:
    case EMFILE:
    case ENFILE:
      return FailureNumber::kFileNotFound;
    case ENOTDIR:
      return FailureNumber::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return FailureNumber::kPathFileAccessError;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return FailureNumber::kPermissionDenied;
    case EIO:
      return FailureNumber::kDeviceIoError;
    case ENOMEM:
      return FailureNumber::kOutOfMemory;
    case ENXIO:
    case ENODEV:
      return FailureNumber::kDeviceUnavailable;
    default:
      return FailureNumber::kFileNotFound;
  }
}

}  // namespace

class Channel {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  // Zeroed room after the block, so the separator masks may read a whole window past its end.
  static constexpr std::size_t kSlack = 64;

  Channel(int fd, std::string path, std::unique_ptr<unsigned char[]> buffer)
      : fd_(fd), path_(std::move(path)), buffer_(std::move(buffer)) {}
  ~Channel() { ::close(fd_); }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void read_field(std::string& value);
  // The next field, valid until the next read on the channel.
  std::string_view read_field_view();

  const std::string& path() const { return path_; }
  FieldPosition last_position() const { return last_position_; }
  FieldTraits last_traits() const { return last_traits_; }

 private:
  // The next byte of the data, or kEnd. NUL bytes are dropped here, and the first Ctrl-Z ends
  // the data for good.
  int peek() {
    for (;;) {
      if (pos_ == end_) {
        if (at_end_) return kEnd;
        refill();
        continue;
      }
      const unsigned char byte = buffer_[pos_];
      if (byte == 0) {
        ++pos_;
        continue;
      }
      if (byte == kCtrlZ) {
        at_end_ = true;
        pos_ = end_;
        return kEnd;
      }
      return byte;
    }
  }

  // Consumes the byte peek() returned, keeping count of lines.
  void advance() {
    const unsigned char byte = buffer_[pos_];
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

  // The run of ordinary bytes at the read position, within the buffer; consumed.
  template <const StopTable& kTable>
  std::string_view take_run() {
    const unsigned char* data = buffer_.get();
    const unsigned char* start = data + pos_;
    const unsigned char* stop = find_stop<kTable>(start, data + end_);
    pos_ = static_cast<std::size_t>(stop - data);
    if (stop != start) previous_was_cr_ = false;
    return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(stop - start)};
  }

  void refill() {
    ssize_t n;
    do {
      n = ::read(fd_, buffer_.get(), kBlockSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) fail(errno == EISDIR ? FailureNumber::kPathFileAccessError
                                    : FailureNumber::kDeviceIoError);
    base_offset_ += end_;
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    mask_window_ = kNoWindow;
    if (n == 0) at_end_ = true;
  }

  // The next byte at or after buffer index `p` that ends an unquoted field, or end_. The stop
  // bytes of each 64-byte window of the buffer are found once, as one bit mask, so that finding
  // the end of each short field costs a shift and a count, not a scan.
  std::size_t next_unquoted_stop(std::size_t p) {
    for (;;) {
      const std::size_t window = p & ~std::size_t{63};
      if (window != mask_window_) {
        mask_bits_ = unquoted_stop_mask(window);
        mask_window_ = window;
      }
      const std::uint64_t bits = mask_bits_ >> (p - window);
      if (bits != 0) return p + static_cast<std::size_t>(__builtin_ctzll(bits));
      p = window + 64;
      if (p >= end_) return end_;
    }
  }

  std::uint64_t unquoted_stop_mask(std::size_t window) const {
    const unsigned char* data = buffer_.get() + window;
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    const __m128i ctrl_z = _mm_set1_epi8(static_cast<char>(kCtrlZ));
    for (int i = 0; i < 4; ++i) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
      const __m128i hits = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(chunk, comma), _mm_cmpeq_epi8(chunk, cr)),
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, nul)),
                       _mm_cmpeq_epi8(chunk, ctrl_z)));
      bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
              << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
      if (kUnquotedStops.stops[data[i]]) bits |= std::uint64_t{1} << i;
    }
#endif
    // Bytes past the data count as stops, so a search never runs beyond it.
    if (window + 64 > end_) bits |= ~std::uint64_t{0} << (end_ - window);
    return bits;
  }

  void skip_blanks() {
    while (pos_ < end_ && buffer_[pos_] == ' ') ++pos_;  // blanks need no line counting
    while (peek() == ' ') advance();
  }

  // After a line feed inside an unquoted field: the rest of the run of line feeds and one
  // carriage return directly after it are dropped too.
  void drop_line_feeds() {
    last_traits_.joined_line_feeds = true;
    while (peek() == '\n') advance();
    if (peek() == '\r') advance();
  }

  // A CR ends a field and takes a directly following LF with it.
  void consume_line_end() {
    advance();
    if (peek() == '\n') advance();
  }

  static void append_checked(std::string& value, std::string_view run) {
    if (value.size() + run.size() > kMaxFieldLength) fail(FailureNumber::kIllegalFunctionCall);
    value.append(run);
  }

  bool read_plain_field(std::string_view& value);
  void read_quoted(std::string& value);
  void read_unquoted(std::string& value);
  void read_between_quotes_unquoted(std::string& value);

  int fd_;
  std::string path_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t base_offset_ = 0;
  bool at_end_ = false;
  static constexpr std::size_t kNoWindow = ~std::size_t{0};
  bool pending_line_feed_check_ = false;  // a CR ended the block: does an LF begin the next?
  std::string scratch_;                  // the value behind read_field_view's slow path
  std::size_t mask_window_ = kNoWindow;  // buffer index of the window mask_bits_ describes
  std::uint64_t mask_bits_ = 0;

  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;
  bool previous_was_cr_ = false;

  FieldPosition last_position_;
  FieldTraits last_traits_;
};

// The common case, taken before anything else: the field starts at the read position with a
// byte that begins an unquoted field and ends at a comma or CR inside the buffer. Its value is
// the run less its trailing blanks, seen in place in the buffer. Anything else is left to the
// full rules.
bool Channel::read_plain_field(std::string_view& value) {
  if (pending_line_feed_check_) {
    pending_line_feed_check_ = false;
    if (peek() == '\n') advance();
  }
  if (pos_ >= end_) return false;
  const unsigned char first = buffer_[pos_];
  if (first == ' ' || first == '"' || first == '\t' || first == '\n' || first == 0 ||
      first == kCtrlZ) {
    return false;
  }
  const std::size_t stop = next_unquoted_stop(pos_);
  if (stop == end_) return false;
  const unsigned char separator = buffer_[stop];
  if (separator != ',' && separator != '\r') return false;
  const unsigned char* start = buffer_.get() + pos_;
  std::size_t length = stop - pos_;
  while (length > 0 && start[length - 1] == ' ') --length;
  if (length > kMaxFieldLength) return false;

  last_traits_ = {};
  const std::uint64_t offset = base_offset_ + pos_;
  last_position_ = {offset, line_, offset - line_start_ + 1};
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
  if (pos_ < end_ && buffer_[pos_] == '\n') {
    ++pos_;
    line_start_ = base_offset_ + pos_;
    previous_was_cr_ = false;
  } else {
    pending_line_feed_check_ = true;
  }
  return true;
}

std::string_view Channel::read_field_view() {
  std::string_view view;
  if (read_plain_field(view)) return view;
  read_field(scratch_);
  return scratch_;
}

void Channel::read_field(std::string& value) {
  std::string_view view;
  if (read_plain_field(view)) {
    value.assign(view);
    return;
  }
  last_traits_ = {};
  value.clear();
  skip_blanks();
  const int first = peek();
  const std::uint64_t offset = base_offset_ + pos_;
  last_position_ = {offset, line_, offset - line_start_ + 1};
  if (first == kEnd) fail(FailureNumber::kInputPastEndOfFile);
  try {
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

void Channel::read_quoted(std::string& value) {
  advance();  // the opening quote
  for (;;) {
    append_checked(value, take_run<kQuotedStops>());
    const int c = peek();
    if (c == kEnd) return;  // an unclosed quote ends with the data
    if (!kQuotedStops.stops[c]) continue;  // the run ended at a NUL, which peek() dropped
    advance();
    if (c == '"') break;
    const char line_end = static_cast<char>(c);  // a CR or LF, kept inside the quotes
    append_checked(value, std::string_view(&line_end, 1));
  }
  skip_blanks();
  const int next = peek();
  if (next == ',') {
    advance();
  } else if (next == '\r') {
    consume_line_end();
  }
  // Anything else stays and begins the next field.
}

void Channel::read_unquoted(std::string& value) {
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

  bool started = false;               // past the leading blanks and tabs
  bool any_content = first == '\t';   // a byte other than blanks and line feeds was seen
  std::size_t pending_blanks = 0;      // trailing blanks, kept only if more text follows
  for (;;) {
    std::string_view run = take_run<kUnquotedStops>();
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
    if (!kUnquotedStops.stops[c]) continue;  // the run ended at a NUL, which peek() dropped
    if (c == ',') {
      advance();
      return;
    }
    if (c == '\r') {
      consume_line_end();
      return;
    }
    // A line feed (NUL and Ctrl-Z never get here: peek() handles them).
    advance();
    drop_line_feeds();
  }
}

void Channel::read_between_quotes_unquoted(std::string& value) {
  advance();  // the quote
  bool closed = false;
  for (;;) {
    std::string_view run = take_run<kSpecialStops>();
    if (!closed) append_checked(value, run);
    const int c = peek();
    if (c == kEnd) return;
    if (!kSpecialStops.stops[c]) continue;  // the run ended at a NUL, which peek() dropped
    if (c == ',') {
      advance();
      return;
    }
    if (c == '\r') {
      consume_line_end();
      return;
    }
    advance();
    if (c == '"') {
      closed = true;  // what follows the second quote is dropped
    } else {
      drop_line_feeds();
    }
  }
}

ChannelTable::ChannelTable() = default;
ChannelTable::~ChannelTable() = default;

void ChannelTable::open_for_reading(std::string_view name, int channel) {
  if (channel < kFirstChannel || channel > kLastChannel) fail(FailureNumber::kBadFileNameOrNumber);
  check_file_name(name);
  if (channels_[channel]) fail(FailureNumber::kFileAlreadyOpen);

  std::string path = resolve_file_name(name);
  // O_NONBLOCK so that a FIFO named as a data file cannot hang the open; such files are refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) fail(open_failure(errno));
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    fail(FailureNumber::kPathFileAccessError);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif

  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[Channel::kBlockSize + Channel::kSlack]());
  Channel* opened = buffer ? new (std::nothrow) Channel(fd, std::move(path), std::move(buffer))
                           : nullptr;
  if (!opened) {
    ::close(fd);
    fail(FailureNumber::kOutOfMemory);
  }
  channels_[channel].reset(opened);
}

std::string ChannelTable::read_field(int channel) {
  std::string value;
  read_field(channel, value);
  return value;
}

void ChannelTable::read_field(int channel, std::string& value) {
  open_channel(channel).read_field(value);
}

std::string_view ChannelTable::read_field_view(int channel) {
  return open_channel(channel).read_field_view();
}

void ChannelTable::close_channel(int channel) {
  if (channel >= kFirstChannel && channel <= kLastChannel) channels_[channel].reset();
}

void ChannelTable::close_all() {
  for (auto& channel : channels_) channel.reset();
}

bool ChannelTable::is_open(int channel) const {
  return channel >= kFirstChannel && channel <= kLastChannel && channels_[channel] != nullptr;
}

const std::string& ChannelTable::opened_path(int channel) const {
  return open_channel(channel).path();
}

FieldPosition ChannelTable::last_field_position(int channel) const {
  return open_channel(channel).last_position();
}

FieldTraits ChannelTable::last_field_traits(int channel) const {
  return open_channel(channel).last_traits();
}

Channel& ChannelTable::open_channel(int channel) {
  if (!is_open(channel)) fail(FailureNumber::kBadFileNameOrNumber);
  return *channels_[channel];
}

const Channel& ChannelTable::open_channel(int channel) const {
  if (!is_open(channel)) fail(FailureNumber::kBadFileNameOrNumber);
  return *channels_[channel];
}

}  // namespace lexideck::fieldfile
