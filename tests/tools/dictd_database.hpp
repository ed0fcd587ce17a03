// A dictd database written by a test, the way dictfmt writes one: the text (plain or gzip
// compressed), and an index of headword, offset and length in base 64.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "tool_test_support.hpp"
#include "tools/import/dictd.hpp"

namespace lexideck::tools::testing {

class DictdDatabase {
 public:
  void add(const std::string& headword, const std::string& definition) {
    index_ += headword + "\t" + encode_base64_number(text_.size()) + "\t" + encode_base64_number(definition.size()) + "\n";
    text_ += definition;
  }

  void write(const ScratchDirectory& dir, const std::string& stem, bool compressed) const {
    dir.write(stem + ".index", index_);
    if (!compressed) {
      dir.write(stem + ".dict", text_);
      return;
    }
    gzFile file = ::gzopen(dir.file(stem + ".dict.dz").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::gzwrite(file, text_.data(), static_cast<unsigned>(text_.size())),
              static_cast<int>(text_.size()));
    ::gzclose(file);
  }

 private:
  std::string index_;
  std::string text_;
};

}  // namespace lexideck::tools::testing
