// Fuzzes the field reader: any bytes must read to a failure without a crash, every value must
// keep the reader's promises (no NUL, no Ctrl-Z, at most 32767 characters), and the values must
// be those of a plain byte-at-a-time reading of the rules, for every way of finding stop bytes,
// whichever of the reader's forms (copied or seen in place) produced them, wherever the block
// edges fall, and whether the blocks are the reader's own or lent to it by the source (as a
// file's are). The lookups' scan is held to the same reading.
//
// The first byte of an input chooses the block size and how much the source hands out per read;
// the rest is the file.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafiles/data_files.hpp"
#include "failure.hpp"
#include "fieldfile/field_reader.hpp"
#include "fieldfile/lookup_scan.hpp"
#include "reference_reader.hpp"

namespace {

using namespace lexideck;

// Small blocks, so that inputs of a few kilobytes cross many block edges and mask windows.
constexpr std::array<std::size_t, 16> kBlockSizes{1,  2,  3,   5,   7,   31,  63,  64,
                                                  65, 96, 127, 128, 200, 511, 512, 4096};

void read_against_reference(std::string_view bytes, fieldfile::ReaderOptions options,
                            std::size_t most_per_read, bool lent) {
  fieldfile::MemorySource source(bytes, most_per_read, lent);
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

// A lookup as the tool and the search screen make it: entries passed over in place, then read
// field by field. It must find the entry a reading of every field finds, after as many entries,
// so that the screen draws a line for each.
void look_up_against_reference(std::string_view bytes, std::string_view prefix,
                               fieldfile::ReaderOptions options, std::size_t most_per_read,
                               bool lent) {
  std::vector<std::string> fields;
  fuzz::ReferenceReader reference(bytes);
  while (auto value = reference.read()) fields.push_back(std::move(*value));
  std::size_t expected = 0;  // the entry found, or the number of whole entries when none is
  while (2 * expected + 1 < fields.size() &&
         !datafiles::entry_matches(fields[2 * expected], prefix)) {
    ++expected;
  }
  const bool expect_found = 2 * expected + 1 < fields.size();

  fieldfile::MemorySource source(bytes, most_per_read, lent);
  fieldfile::FieldReader reader(source, options);
  const fieldfile::LookupScan scan(prefix, options.scan_path);
  std::size_t entry = 0;
  try {
    for (;;) {
      entry += scan.skip_entries(reader);
      if (entry > expected) std::abort();  // passed over the entry that matches
      const std::string word(reader.read_field_view());
      const std::string_view meaning = reader.read_field_view();
      if (word != fields[2 * entry] || meaning != fields[2 * entry + 1]) std::abort();
      if (datafiles::entry_matches(word, prefix)) break;
      ++entry;
    }
  } catch (const Failure& failure) {
    if (expect_found || entry != expected) std::abort();
    return;
  }
  if (!expect_found || entry != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t block_size = kBlockSizes[choice % kBlockSizes.size()];
  // Short reads: the source may hand out less than a block, as a pipe-like file might.
  const std::size_t most_per_read = (choice & 0x80) != 0 ? (choice >> 4 & 7) + 1 : block_size;
  // The lookup's prefix: the start of one of the first words of the input, or of its last
  // word (a scan over everything before it), so that matches are common.
  std::string prefix;
  {
    fuzz::ReferenceReader words(bytes);
    const std::size_t wanted = 2 * (choice % 7);
    for (std::size_t field = 0; auto value = words.read(); ++field) {
      if (field % 2 == 0 && (field <= wanted || choice % 7 == 6)) {
        prefix = value->substr(0, 1 + choice % 3);
      }
    }
  }
  for (fieldfile::ScanPath path : fieldfile::runnable_scan_paths()) {
    for (const bool lent : {false, true}) {
      read_against_reference(bytes, {block_size, path}, most_per_read, lent);
      look_up_against_reference(bytes, prefix, {block_size, path}, most_per_read, lent);
    }
  }
  return 0;
}
