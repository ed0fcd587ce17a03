// Bytes as a StarDict or dictd dictionary's files hold them, written by the tests and the
// fuzzer: big- and little-endian numbers, and text as dictzip packs it (chunks each compressed to
// a full flush, so each unpacks on its own, their sizes in the gzip header's extra field).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexideck::tools::testing {

inline std::string big_endian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

inline std::string little_endian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

// As dictzip writes it, the last chunk's size leaves out the final block.
inline std::string dictzip(const std::string& text, std::size_t chunk_length) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string packed;
  std::vector<std::size_t> sizes;
  auto deflate_some = [&](std::string_view in, int flush) {
    std::string out(compressBound(static_cast<uLong>(in.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, flush);
    out.resize(out.size() - stream.avail_out);
    packed += out;
    return out.size();
  };
  for (std::size_t at = 0; at < text.size() || at == 0; at += chunk_length) {
    sizes.push_back(deflate_some(std::string_view(text).substr(at, chunk_length), Z_FULL_FLUSH));
  }
  deflate_some({}, Z_FINISH);
  deflateEnd(&stream);
  std::string table = "RA" + little_endian(6 + 2 * sizes.size(), 2) + little_endian(1, 2) +
                      little_endian(chunk_length, 2) + little_endian(sizes.size(), 2);
  for (const std::size_t size : sizes) table += little_endian(size, 2);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  return std::string("\x1f\x8b\x08\x04\0\0\0\0\x02\x03", 10) + little_endian(table.size(), 2) + table +
         packed + little_endian(crc, 4) + little_endian(text.size(), 4);
}

}  // namespace lexideck::tools::testing
