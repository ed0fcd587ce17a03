// The text file of a dictionary (.dict, or .dict.dz compressed), read at any offset: a plain
// file as it stands, a dictzip file one chunk at a time, and a gzip file without dictzip's chunk
// table unpacked once into a temporary file. Memory stays a few chunks whatever the size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lexideck::tools {

// Bytes that can be read at any offset: a file, or memory (for the fuzzer).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Exactly `n` bytes from `offset`, which with `n` lies within size(); throws SourceError.
  virtual void read_at(std::uint64_t offset, char* out, std::size_t n) const = 0;
};

class MemoryBytes : public ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  void read_at(std::uint64_t offset, char* out, std::size_t n) const override;

 private:
  std::string_view bytes_;
};

// A file opened for reading; throws SourceError naming it when it cannot be opened.
std::unique_ptr<ByteSource> open_file_bytes(const std::string& path);

// The uncompressed text.
class DictText {
 public:
  virtual ~DictText() = default;
  virtual std::uint64_t size() const = 0;
  // `n` bytes from `offset` into `out`; the caller checks that they lie within size().
  virtual void read(std::uint64_t offset, std::size_t n, std::string& out) = 0;
  // Bytes unpacked into a temporary file first (a gzip file without chunks), else 0.
  virtual std::uint64_t unpacked() const { return 0; }
};

// The text of `bytes`, named `name` in errors. A compressed one must be gzip: with dictzip's
// chunk table it is read chunk by chunk; without, its first `needed` bytes are unpacked into a
// temporary file (no more, so a small file cannot fill the disk).
std::unique_ptr<DictText> open_dict_text(std::unique_ptr<ByteSource> bytes, const std::string& name,
                                         bool compressed, std::uint64_t needed);

}  // namespace lexideck::tools
