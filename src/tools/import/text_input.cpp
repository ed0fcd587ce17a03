// TSV and CSV sources: plain reads in pieces, and their encoding made UTF-8.
#include "tools/import/text_input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "charset/cp437.hpp"

namespace lexideck::tools {
namespace {

// Reads a file in pieces of up to 1 MiB and passes them on as UTF-8. For a UTF-8 source each piece
// goes through Utf8Checker, which drops the byte order mark, holds back a character cut in two and
// throws at the first bad byte; other encodings are converted byte by byte. Pieces are views of
// reused buffers, so a feed must use or copy its text before it returns.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kPiece = 1 << 20;

// Windows-1252's characters for bytes 0x80 to 0x9F; the five it leaves undefined stay the C1
// codes of the same number, as Windows itself reads them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// How many bytes a UTF-8 character beginning with `lead` takes (1 for a byte that cannot lead).
std::size_t sequence_length(unsigned char lead) {
  // Only the length the lead byte claims; whether the sequence is valid is left to take_utf8 in
  // check.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Owns one descriptor and closes it on every way out, a throw from the feed included. It cannot be
// copied, as two owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void append_as_utf8(std::string& out, unsigned char byte, SourceEncoding encoding) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
    return;
  }
  switch (encoding) {
    case SourceEncoding::kCp1252:
      // The table covers 0x80 to 0x9F only: byte 0x80 is entry 0, U+20AC. From 0xA0 up the
      // encoding equals Latin-1, where the byte is the code point, hence the fall through.
      if (byte < 0xA0) {
        charset::append_utf8(out, kCp1252High[byte - 0x80]);
        return;
      }
      [[fallthrough]];
    case SourceEncoding::kLatin1:
    case SourceEncoding::kUtf8:
      charset::append_utf8(out, byte);
      return;
    case SourceEncoding::kCp437:
      charset::append_utf8(out, charset::cp437_to_unicode(byte));
      return;
  }
}

void Utf8Checker::fail(unsigned char byte) const {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  throw SourceError(name_ + ":" + std::to_string(line_) + ": byte " + text +
                    " is not UTF-8; if the file is in another encoding, say which: "
                    "--encoding latin-1, cp1252 or cp437");
}

std::string_view Utf8Checker::check(std::string_view piece) {
  std::string_view text = piece;
  if (!held_.empty()) {
    // The held bytes are copied before held_ is cleared, and the returned view may point into
    // joined_, which is why it lasts only until the next call.
    joined_ = held_;
    joined_.append(piece);
    held_.clear();
    text = joined_;
  }
  if (at_start_) {
    // The byte order mark may itself come in pieces.
    if (text.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(text)) {
      held_.assign(text);
      return {};
    }
    at_start_ = false;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  }
  // Hold back a character the piece ends in the middle of.
  std::size_t cut = text.size();
  // Looks back at most three bytes for the last lead byte. For a piece ending in E2 82, 82 is a
  // continuation and E2 claims three bytes with two present, so cut moves back by 2. A complete
  // character leaves cut at the end.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    if (sequence_length(byte) > back) cut = text.size() - back;
    break;
  }
  held_.assign(text.substr(cut));
  const std::string_view checked = text.substr(0, cut);

  std::string_view rest = checked;
  while (!rest.empty()) {
    const auto byte = static_cast<unsigned char>(rest.front());
    if (byte < 0x80) {
      // Held-back bytes are all 0x80 or above, so no newline is counted twice when they are joined
      // to the next piece.
      if (byte == '\n') ++line_;
      rest.remove_prefix(1);
      continue;
    }
    const std::string_view before = rest;
    // A result of 0xFFFD means bad bytes unless the text itself spells that character, as EF BF
    // BD. The byte reported is the first of the sequence.
    if (charset::take_utf8(rest) == 0xFFFD && !before.starts_with("\xEF\xBF\xBD")) fail(byte);
  }
  return checked;
}

void Utf8Checker::finish() {
  if (!held_.empty()) fail(static_cast<unsigned char>(held_.front()));
}

namespace {

// Reads the file piece after piece; the pieces are views of one buffer.
void read_pieces(const std::string& path, const TextFeed& take) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) throw SourceError(path + ": " + std::strerror(errno));
  struct stat info;
  // Opening a directory for reading can succeed, so it is caught here with a clearer message than
  // the failing read would give.
  if (::fstat(file.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw SourceError(path + ": is a directory, not a file");
  }
  std::vector<char> buffer(kPiece);
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
    // A signal that interrupts the read is no error; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SourceError(path + ": " + std::strerror(errno));
    if (n == 0) return;
    take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

}  // namespace

std::string read_whole_file(const std::string& path) {
  std::string data;
  read_pieces(path, [&](std::string_view piece) { data.append(piece); });
  return data;
}

void read_text_source(const std::string& path, SourceEncoding encoding, const TextFeed& feed) {
  Utf8Checker checker(path);
  std::string converted;
  read_pieces(path, [&](std::string_view piece) {
    if (encoding == SourceEncoding::kUtf8) {
      // The text is empty when the whole piece was held back, and the feed is then not called.
      if (const std::string_view text = checker.check(piece); !text.empty()) feed(text);
      return;
    }
    converted.clear();
    // Each byte is a whole character here, so nothing has to be carried over between pieces.
    for (const char c : piece) append_as_utf8(converted, static_cast<unsigned char>(c), encoding);
    feed(converted);
  });
  if (encoding == SourceEncoding::kUtf8) checker.finish();
}

}  // namespace lexideck::tools
