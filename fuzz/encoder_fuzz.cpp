// Fuzzes UTF-8 to CP437 and to the other code pages, the data tool's encoder and the charset
// edge: every byte written is one the data files can carry and the program can print (tab, CR
// and LF only where the text had them), ASCII passes unchanged, a page's text made UTF-8 comes
// back as itself, and checking UTF-8 in pieces gives the same answer (and the same line) as
// checking it whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "charset/code_page.hpp"
#include "charset/cp437.hpp"
#include "split_feed.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/sources.hpp"
#include "tools/import/text_input.hpp"

namespace {

using namespace lexideck;

bool unsafe(unsigned char code) {
  return code == 0 || code == 7 || code == 11 || code == 12 || code == 26 ||
         (code >= 28 && code <= 31);
}

bool is_plain_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n';
  });
}

void check_encoder(std::string_view utf8, const charset::CodePage& page) {
  tools::Cp437Encoder encoder(page);
  const std::string out = encoder.encode(utf8);
  for (const char c : out) {
    if (unsafe(static_cast<unsigned char>(c))) std::abort();
  }
  for (const char control : {'\t', '\r', '\n'}) {
    if (std::count(out.begin(), out.end(), control) !=
        std::count(utf8.begin(), utf8.end(), control)) {
      std::abort();
    }
  }
  if (is_plain_ascii(utf8) && out != utf8) std::abort();
  const auto& counts = encoder.counts();
  if (counts.spelled_total() + counts.replaced_total() > utf8.size()) std::abort();

  const std::string edge = page.from_utf8(utf8);
  if (is_plain_ascii(utf8) && edge != utf8) std::abort();
}

// A page's bytes that a data file may hold, through UTF-8 and back (bytes the page leaves
// undefined, and the low codes whose character the page has above 127 too, left out).
void check_round_trip(std::string_view bytes, const charset::CodePage& page) {
  std::string text;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (unsafe(code) || code == '\t' || code == '\r' || code == '\n') continue;
    if (page.from_unicode(page.to_unicode(code)) != code) continue;
    text += c;
  }
  const std::string utf8 = page.to_utf8(text);
  tools::Cp437Encoder encoder(page);
  if (encoder.encode(utf8) != text) std::abort();
  if (page.from_utf8(utf8) != text) std::abort();
  if (page.number() == 437 && charset::utf8_to_cp437(utf8) != text) std::abort();
}

// The checker's verdict: the text it passed on, or the message that stopped it.
std::string checked(std::string_view text, std::uint32_t seed) {
  tools::Utf8Checker checker("fuzz");
  std::string passed;
  try {
    fuzz::feed_in_pieces(text, seed, [&](std::string_view piece) { passed.append(checker.check(piece)); });
    checker.finish();
  } catch (const tools::SourceError& error) {
    return std::string("error ") + error.what();
  }
  return passed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();
  const auto pages = charset::known_code_pages();
  const charset::CodePage& page = *charset::find_code_page(pages[seed % pages.size()]);
  check_encoder(text, page);
  check_round_trip(text, page);
  const std::string whole = checked(text, 0);
  if (checked(text, seed | 1) != whole) std::abort();
  if (!whole.starts_with("error ")) {
    std::string_view expected = text;
    if (expected.starts_with("\xEF\xBB\xBF")) expected.remove_prefix(3);
    if (whole != expected) std::abort();
  }
  return 0;
}
