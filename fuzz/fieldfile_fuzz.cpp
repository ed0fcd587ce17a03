// Fuzzes the field reader: any bytes must read to a failure without a crash, every value must
// keep the reader's promises (no NUL, no Ctrl-Z, at most 32767 characters), and the values must
// be those of a plain byte-at-a-time reading of the rules, for every way of finding stop bytes,
// whichever of the reader's forms (copied or seen in place) produced them, and wherever the
// block edges fall.
//
// The first byte of an input chooses the block size and how much the source hands out per read;
// the rest is the file.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "failure.hpp"
#include "fieldfile/field_reader.hpp"
#include "reference_reader.hpp"

namespace {

using namespace lexideck;

// Small blocks, so that inputs of a few kilobytes cross many block edges and mask windows.
constexpr std::array<std::size_t, 16> kBlockSizes{1,  2,  3,   5,   7,   31,  63,  64,
                                                  65, 96, 127, 128, 200, 511, 512, 4096};

void read_against_reference(std::string_view bytes, fieldfile::ReaderOptions options,
                            std::size_t most_per_read) {
  fieldfile::MemorySource source(bytes, most_per_read);
  fieldfile::FieldReader reader(source, options);
  fuzz::ReferenceReader reference(bytes);
  std::size_t fields = 0;
  try {
    std::string copied;
    for (;; ++fields) {
      // Alternate the two ways of reading, so both meet every kind of field.
      std::string_view value;
      if (fields % 2 == 0) {
        value = reader.read_field_view();
      } else {
        reader.read_field(copied);
        value = copied;
      }
      if (value.size() > fieldfile::kMaxFieldLength) std::abort();
      if (value.find('\0') != std::string::npos || value.find('\x1a') != std::string::npos) {
        std::abort();
      }
      const auto expected = reference.read();
      if (!expected || *expected != value) std::abort();
      // Each read consumes at least one byte, so there are never more fields than bytes + 1.
      if (fields > bytes.size() + 1) std::abort();
    }
  } catch (const Failure& failure) {
    if (!is_known_failure(failure.number())) std::abort();
    if (failure.number() == static_cast<int>(FailureNumber::kInputPastEndOfFile) &&
        reference.read()) {
      std::abort();  // the reader stopped where the rules find another field
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t block_size = kBlockSizes[choice % kBlockSizes.size()];
  // Short reads: the source may hand out less than a block, as a pipe-like file might.
  const std::size_t most_per_read = (choice & 0x80) != 0 ? (choice >> 4 & 7) + 1 : block_size;
  for (fieldfile::ScanPath path : fieldfile::runnable_scan_paths()) {
    read_against_reference(bytes, {block_size, path}, most_per_read);
  }
  return 0;
}
