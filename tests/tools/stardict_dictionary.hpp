// A StarDict dictionary written by a test: the .ifo, the .idx (headwords with big-endian offset
// and size), the .syn, and the text plain, as dictzip (chunks each compressed on their own, the
// chunk table in the gzip header) or as plain gzip.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dictzip_writer.hpp"
#include "tool_test_support.hpp"

namespace lexideck::tools::testing {

struct StardictFileSet {
  std::string ifo, idx, dict, syn;
};

class StardictDictionary {
 public:
  explicit StardictDictionary(std::string types = "m") : types_(std::move(types)) {}

  // A headword and its data, the parts laid out as the types say.
  void add(const std::string& word, const std::string& data) { headwords_.push_back({word, data}); }
  // A synonym of headword `number` (counted from 0, in the order added).
  void add_synonym(const std::string& word, std::uint32_t number) {
    synonyms_.push_back({word, number});
  }
  void use_64_bit_offsets() { offset_bits_ = 64; }

  // The text holds the data last added first, so its order is not the index's.
  StardictFileSet files() const {
    StardictFileSet set;
    std::vector<std::uint64_t> offsets(headwords_.size());
    for (std::size_t i = headwords_.size(); i-- > 0;) {
      offsets[i] = set.dict.size();
      set.dict += headwords_[i].data;
    }
    for (std::size_t i = 0; i < headwords_.size(); ++i) {
      set.idx += headwords_[i].word + '\0' + big_endian(offsets[i], offset_bits_ / 8) +
                 big_endian(headwords_[i].data.size(), 4);
    }
    for (const Synonym& s : synonyms_) set.syn += s.word + '\0' + big_endian(s.number, 4);
    set.ifo = "StarDict's dict ifo file\nversion=" + std::string(offset_bits_ == 64 ? "3.0.0" : "2.4.2") +
              "\nbookname=Test book\nwordcount=" + std::to_string(headwords_.size()) +
              "\nidxfilesize=" + std::to_string(set.idx.size()) + "\n";
    if (offset_bits_ == 64) set.ifo += "idxoffsetbits=64\n";
    if (!synonyms_.empty()) set.ifo += "synwordcount=" + std::to_string(synonyms_.size()) + "\n";
    if (!types_.empty()) set.ifo += "sametypesequence=" + types_ + "\n";
    return set;
  }

 private:
  struct Headword {
    std::string word, data;
  };
  struct Synonym {
    std::string word;
    std::uint32_t number;
  };
  std::string types_;
  std::vector<Headword> headwords_;
  std::vector<Synonym> synonyms_;
  int offset_bits_ = 32;
};

// Plain gzip, as gzip itself writes it.
inline std::string gzip(const std::string& text) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(compressBound(static_cast<uLong>(text.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out;
}

enum class Packing { kPlain, kDictzip, kGzip };

// The files as stem.ifo, stem.idx, stem.dict or stem.dict.dz, and stem.syn when there are
// synonyms.
inline void write_stardict(const ScratchDirectory& dir, const std::string& stem,
                           const StardictFileSet& set, Packing packing, std::size_t chunk_length = 8) {
  dir.write(stem + ".ifo", set.ifo);
  dir.write(stem + ".idx", set.idx);
  if (!set.syn.empty()) dir.write(stem + ".syn", set.syn);
  switch (packing) {
    case Packing::kPlain: dir.write(stem + ".dict", set.dict); break;
    case Packing::kDictzip: dir.write(stem + ".dict.dz", dictzip(set.dict, chunk_length)); break;
    case Packing::kGzip: dir.write(stem + ".dict.dz", gzip(set.dict)); break;
  }
}

}  // namespace lexideck::tools::testing
