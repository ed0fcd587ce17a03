// Fuzzes the layout of meanings for the result screen: whatever the senses, each screen holds at
// most 640 characters, names its entry and points to the next one, and no character of a sense
// is lost (but for a grammar head, which is written once for the senses after it that share it,
// and the pieces a whole meaning leaves out to fit a field, which it counts).
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/import/shaping.hpp"

namespace {

using namespace lexideck::tools;

using Counts = std::array<std::size_t, 256>;

void count(Counts& counts, std::string_view text, int sign) {
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    counts[static_cast<unsigned char>(c)] += static_cast<std::size_t>(sign);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Layout layout;
  layout.style = input.ConsumeBool() ? MergeStyle::kNumbered : MergeStyle::kJoined;
  layout.options.split = input.ConsumeIntegralInRange(0, 7) != 0;
  layout.options.translations_first = input.ConsumeBool();
  layout.options.label = input.ConsumeBool();
  const std::string word = input.ConsumeRandomLengthString(40);
  std::vector<std::string> texts;
  while (input.remaining_bytes() > 0 && texts.size() < 40) {
    texts.push_back(input.ConsumeRandomLengthString(1500));
  }
  std::vector<MergedSense> senses;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) senses.push_back({texts[i], texts[i + 1]});
  if (senses.empty()) return 0;
  const auto name = [](std::size_t k) { return "word " + std::to_string(k); };
  const Screens screens = lay_out(word, senses, layout, name);

  if (screens.meanings.empty()) std::abort();
  Counts wanted{};
  for (const MergedSense& sense : senses) {
    count(wanted, sense.word, 1);
    count(wanted, sense.meaning, 1);
    if (layout.options.translations_first) {
      const auto head = parse_sense(sense.meaning).head;
      for (const char c : head) {
        if (c != ' ' && c != '\t') --wanted[static_cast<unsigned char>(c)];
      }
    }
  }
  Counts shown{};
  for (std::size_t i = 0; i < screens.meanings.size(); ++i) {
    const std::string& screen = screens.meanings[i];
    count(shown, screen, 1);
    if (!layout.options.split) continue;
    if (screen.size() > kScreenMeaning) std::abort();
    if (layout.options.label && i > 0 && !screen.starts_with("(" + name(i + 1) + ")")) std::abort();
    const bool last = i + 1 == screens.meanings.size();
    if (!last && !screen.ends_with(" (more: " + name(i + 2) + ")")) std::abort();
  }
  if (!layout.options.split && screens.meanings.size() != 1) std::abort();
  if (screens.left_out == 0) {
    for (std::size_t c = 0; c < 256; ++c) {
      if (shown[c] < wanted[c]) std::abort();
    }
  }
  return 0;
}
