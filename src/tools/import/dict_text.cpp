// Dictionary text read at any offset: plain files, dictzip chunks and unpacked gzip.
#include "tools/import/dict_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/import/sources.hpp"

namespace lexideck::tools {
namespace {

// dictzip keeps this many chunks unpacked: an index sorted by word reads text written in
// another order, but mostly near the last place it read (XMLittre: a chunk unpacked about once
// for every 30 entries with 8, against once for every 14 with one).
constexpr std::size_t kCachedChunks = 8;
// The gzip header's fields (the extra field, a file name and a comment) must end within this.
constexpr std::size_t kMaxHeader = std::size_t{1} << 17;
constexpr std::size_t kPiece = std::size_t{1} << 16;
// The most the last chunk's compressed bytes may run on past the size its table gives.
constexpr std::size_t kFinalBlock = 64;
// The most of a gzip file without chunks unpacked into a temporary file: a few compressed
// bytes can stand for a thousand times as many, and an index can point anywhere.
constexpr std::uint64_t kMaxUnpacked = std::uint64_t{4} << 30;

std::uint16_t little16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t little32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(little16(b, at)) |
         static_cast<std::uint32_t>(little16(b, at + 2)) << 16;
}

class FileBytes : public ByteSource {
 public:
  FileBytes(int fd, std::string name, std::uint64_t size)
      : fd_(fd), name_(std::move(name)), size_(size) {}
  ~FileBytes() override { ::close(fd_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::uint64_t size() const override { return size_; }

  void read_at(std::uint64_t offset, char* out, std::size_t n) const override {
    while (n > 0) {
      const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw SourceError(name_ + ": " + std::strerror(errno));
      if (got == 0) throw SourceError(name_ + ": the file ended early (did it change?)");
      out += got;
      offset += static_cast<std::uint64_t>(got);
      n -= static_cast<std::size_t>(got);
    }
  }

 private:
  int fd_;
  std::string name_;
  std::uint64_t size_;
};

class PlainText : public DictText {
 public:
  explicit PlainText(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_->size(); }
  void read(std::uint64_t offset, std::size_t n, std::string& out) override {
    out.resize(n);
    bytes_->read_at(offset, out.data(), n);
  }

 private:
  std::unique_ptr<ByteSource> bytes_;
};

// A gzip header: where the deflate data begin, and dictzip's chunk table if it has one.
struct GzipHeader {
  std::size_t data_start = 0;
  std::size_t chunk_length = 0;  // 0: no chunk table
  std::vector<std::uint16_t> chunk_sizes;
};

// The header at the front of `head`; the error text when it is none.
std::string parse_gzip_header(std::string_view head, GzipHeader& header) {
  if (head.size() < 18 || head[0] != '\x1f' || head[1] != '\x8b') {
    return "not gzip, as a compressed .dict.dz is";
  }
  if (head[2] != 8) return "gzip, but not compressed by deflate";
  const auto flags = static_cast<unsigned char>(head[3]);
  if (flags & 0xE0) return "a gzip header with flags no gzip version has";
  std::size_t at = 10;
  if (flags & 4) {  // the extra field, where dictzip keeps its chunk table ("RA")
    const std::size_t length = little16(head, at);
    at += 2;
    if (head.size() - at < length) return "a gzip extra field longer than the header can be";
    std::string_view extra = head.substr(at, length);
    at += length;
    while (extra.size() >= 4) {
      const std::size_t field_length = little16(extra, 2);
      if (extra.size() - 4 < field_length) return "a damaged gzip extra field";
      const std::string_view field = extra.substr(4, field_length);
      if (extra.starts_with("RA")) {
        if (field.size() < 6 || little16(field, 0) != 1) return "a dictzip chunk table of an unknown version";
        header.chunk_length = little16(field, 2);
        const std::size_t count = little16(field, 4);
        if (header.chunk_length == 0 || count == 0 || field.size() != 6 + 2 * count) {
          return "a damaged dictzip chunk table";
        }
        for (std::size_t i = 0; i < count; ++i) header.chunk_sizes.push_back(little16(field, 6 + 2 * i));
      }
      extra.remove_prefix(4 + field_length);
    }
  }
  for (const unsigned flag : {8u, 16u}) {  // the file's name, a comment
    if (!(flags & flag)) continue;
    const auto end = head.find('\0', at);
    if (end == std::string_view::npos) return "a gzip header that does not end";
    at = end + 1;
  }
  if (flags & 2) at += 2;  // the header's check sum
  if (at > head.size()) return "a gzip header that does not end";
  header.data_start = at;
  return {};
}

class Inflater {
 public:
  explicit Inflater(int window_bits) {
    if (::inflateInit2(&stream_, window_bits) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { ::inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream& operator*() { return stream_; }
  z_stream* operator->() { return &stream_; }

 private:
  z_stream stream_{};
};

class DictzipText : public DictText {
 public:
  DictzipText(std::unique_ptr<ByteSource> bytes, std::string name, GzipHeader header)
      : bytes_(std::move(bytes)), name_(std::move(name)), header_(std::move(header)) {
    std::uint64_t at = header_.data_start;
    for (const std::uint16_t size : header_.chunk_sizes) {
      starts_.push_back(at);
      at += size;
    }
    if (at > bytes_->size() || bytes_->size() - at < 8) {
      throw SourceError(name_ + ": the dictzip chunk table reaches past the end of the file");
    }
    const std::size_t last = header_.chunk_sizes.size() - 1;
    size_ = std::uint64_t{last} * header_.chunk_length + chunk(last).size();
    std::string trailer(4, '\0');
    bytes_->read_at(bytes_->size() - 4, trailer.data(), 4);
    if (little32(trailer, 0) != static_cast<std::uint32_t>(size_)) {
      throw SourceError(name_ + ": damaged: its chunks hold " + std::to_string(size_) +
                        " bytes, not the length the gzip trailer gives");
    }
  }

  std::uint64_t size() const override { return size_; }

  void read(std::uint64_t offset, std::size_t n, std::string& out) override {
    out.clear();
    out.reserve(n);
    while (n > 0) {
      const std::string& text = chunk(static_cast<std::size_t>(offset / header_.chunk_length));
      const std::size_t within = static_cast<std::size_t>(offset % header_.chunk_length);
      const std::size_t take = std::min(n, text.size() - within);
      out.append(text, within, take);
      offset += take;
      n -= take;
    }
  }

 private:
  struct Chunk {
    std::size_t index = 0;
    std::uint64_t used = 0;
    std::string text;
  };

  // Chunk `index` unpacked: exactly one chunk length of text, the last one at most that.
  const std::string& chunk(std::size_t index) {
    ++clock_;
    for (Chunk& c : cache_) {
      if (c.index == index) {
        c.used = clock_;
        return c.text;
      }
    }
    Chunk* slot = nullptr;
    if (cache_.size() < kCachedChunks) {
      slot = &cache_.emplace_back();
    } else {
      slot = &*std::min_element(cache_.begin(), cache_.end(),
                                [](const Chunk& a, const Chunk& b) { return a.used < b.used; });
    }
    slot->index = static_cast<std::size_t>(-1);  // no chunk, should unpacking fail
    slot->used = clock_;
    unpack(index, slot->text);
    slot->index = index;
    return slot->text;
  }

  void unpack(std::size_t index, std::string& text) {
    const bool last = index + 1 == starts_.size();
    // The table's size for the last chunk leaves out the deflate stream's final block, a few
    // bytes before the trailer.
    const std::size_t size =
        last ? static_cast<std::size_t>(std::min<std::uint64_t>(
                   bytes_->size() - 8 - starts_[index], header_.chunk_sizes[index] + kFinalBlock))
             : header_.chunk_sizes[index];
    std::string packed(size, '\0');
    bytes_->read_at(starts_[index], packed.data(), size);
    text.resize(header_.chunk_length + 1);  // one byte more shows a chunk that is too long
    Inflater inflater(-MAX_WBITS);
    inflater->next_in = reinterpret_cast<Bytef*>(packed.data());
    inflater->avail_in = static_cast<uInt>(packed.size());
    inflater->next_out = reinterpret_cast<Bytef*>(text.data());
    inflater->avail_out = static_cast<uInt>(text.size());
    const int status = ::inflate(&*inflater, Z_NO_FLUSH);
    const std::size_t got = text.size() - inflater->avail_out;
    text.resize(got);
    const bool whole = last ? got <= header_.chunk_length : got == header_.chunk_length;
    if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || !whole) {
      text.clear();
      throw SourceError(name_ + ": dictzip chunk " + std::to_string(index + 1) + " of " +
                        std::to_string(starts_.size()) + " is damaged" +
                        (inflater->msg ? std::string(" (") + inflater->msg + ")" : std::string()));
    }
  }

  std::unique_ptr<ByteSource> bytes_;
  std::string name_;
  GzipHeader header_;
  std::vector<std::uint64_t> starts_;  // of each chunk's compressed bytes
  std::uint64_t size_ = 0;
  std::vector<Chunk> cache_;
  std::uint64_t clock_ = 0;
};

// A gzip file without chunks, unpacked into a temporary file that is gone once it is closed.
class UnpackedText : public DictText {
 public:
  UnpackedText(const ByteSource& bytes, const std::string& name, std::uint64_t needed) {
    if (needed > kMaxUnpacked) {
      throw SourceError(name + ": its index needs " + std::to_string(needed) +
                        " bytes of text, more than import unpacks from gzip without dictzip's "
                        "chunks (4 GiB); dictzip it to read it in chunks");
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    if (!file) {
      throw SourceError("cannot make a temporary file to unpack " + name + " into: " +
                        std::strerror(errno));
    }
    Inflater inflater(MAX_WBITS + 16);
    std::string packed(kPiece, '\0');
    std::string text(kPiece, '\0');
    std::uint64_t read = 0;
    // The packed bytes not yet inflated, topped up from the file to a whole piece.
    auto top_up = [&] {
      const std::size_t keep = inflater->avail_in;
      std::memmove(packed.data(), inflater->next_in, keep);
      const auto n =
          static_cast<std::size_t>(std::min<std::uint64_t>(kPiece - keep, bytes.size() - read));
      bytes.read_at(read, packed.data() + keep, n);
      read += n;
      inflater->next_in = reinterpret_cast<Bytef*>(packed.data());
      inflater->avail_in = static_cast<uInt>(keep + n);
    };
    inflater->next_in = reinterpret_cast<Bytef*>(packed.data());
    bool ended = false;
    while (size_ < needed) {
      if (inflater->avail_in == 0) top_up();
      const uInt packed_before = inflater->avail_in;
      inflater->next_out = reinterpret_cast<Bytef*>(text.data());
      inflater->avail_out = static_cast<uInt>(std::min<std::uint64_t>(text.size(), needed - size_));
      const uInt room = inflater->avail_out;
      const int status = ::inflate(&*inflater, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        throw SourceError(name + ": damaged gzip data near byte " +
                          std::to_string(read - inflater->avail_in) +
                          (inflater->msg ? std::string(" (") + inflater->msg + ")" : std::string()));
      }
      const std::size_t got = room - inflater->avail_out;
      if (got > 0 && std::fwrite(text.data(), 1, got, file.get()) != got) {
        throw SourceError("cannot unpack " + name + " into a temporary file: " + std::strerror(errno));
      }
      size_ += got;
      if (status == Z_STREAM_END) {
        // Another gzip member may follow; anything else after one is not read, as gzip does.
        ended = true;
        if (inflater->avail_in < 2) top_up();
        if (inflater->avail_in < 2 || inflater->next_in[0] != 0x1f || inflater->next_in[1] != 0x8b) break;
        ::inflateReset(&*inflater);
        ended = false;
      } else if (got == 0 && inflater->avail_in == packed_before) {
        if (packed_before == 0) break;  // the file ends inside the stream
        throw SourceError(name + ": damaged gzip data near byte " + std::to_string(read - packed_before));
      }
    }
    if (!ended && size_ < needed) throw SourceError(name + ": the gzip data end early");
    if (std::fflush(file.get()) != 0) {
      throw SourceError("cannot unpack " + name + " into a temporary file: " + std::strerror(errno));
    }
    file_ = std::move(file);
  }

  std::uint64_t size() const override { return size_; }
  std::uint64_t unpacked() const override { return size_; }

  void read(std::uint64_t offset, std::size_t n, std::string& out) override {
    out.resize(n);
    std::size_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(::fileno(file_.get()), out.data() + done, n - done,
                                  static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw SourceError("cannot read the temporary file unpacked from a .dict.dz");
      done += static_cast<std::size_t>(got);
    }
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, std::fclose};
  std::uint64_t size_ = 0;
};

}  // namespace

void MemoryBytes::read_at(std::uint64_t offset, char* out, std::size_t n) const {
  std::memcpy(out, bytes_.data() + offset, n);
}

std::unique_ptr<ByteSource> open_file_bytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw SourceError(path + ": " + std::strerror(errno));
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw SourceError(path + ": " + std::strerror(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw SourceError(path + ": not a file");
  }
  return std::make_unique<FileBytes>(fd, path, static_cast<std::uint64_t>(info.st_size));
}

std::unique_ptr<DictText> open_dict_text(std::unique_ptr<ByteSource> bytes, const std::string& name,
                                         bool compressed, std::uint64_t needed) {
  if (!compressed) return std::make_unique<PlainText>(std::move(bytes));
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(bytes->size(), kMaxHeader)), '\0');
  bytes->read_at(0, head.data(), head.size());
  GzipHeader header;
  if (const std::string fault = parse_gzip_header(head, header); !fault.empty()) {
    throw SourceError(name + ": " + fault);
  }
  if (header.chunk_length > 0) {
    return std::make_unique<DictzipText>(std::move(bytes), name, std::move(header));
  }
  return std::make_unique<UnpackedText>(*bytes, name, needed);
}

}  // namespace lexideck::tools
