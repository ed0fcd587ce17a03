// Meanings laid out for the result screen: the senses FreeDict's text is made of, their order,
// screens of at most 640 characters with nothing lost, the continuations' words, and whole imports
// whose every screen can be reached.
#include "tools/import/shaping.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fieldfile/channel_table.hpp"
#include "failure.hpp"
#include "dictd_database.hpp"
#include "tool_test_support.hpp"

namespace lexideck::tools {
namespace {

using testing::DictdDatabase;
using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;

// Senses of one entry: the longer word merged in (or empty) and the meaning.
using SenseList = std::vector<std::pair<std::string, std::string>>;

// The callback names screen k with the word and the number, so shape("Haus", ...) gives "Haus 2",
// "Haus 3" and so on without asking whether another entry already answers to that name. Clashing
// names are therefore tested through ContinuationNames and through whole imports further down.
Screens shape(std::string_view word, const SenseList& list, Layout layout = {}) {
  std::vector<MergedSense> senses;
  for (const auto& [own, meaning] : list) senses.push_back({own, meaning});
  const std::string base(word);
  return lay_out(word, senses, layout, [&](std::size_t k) { return base + " " + std::to_string(k); });
}

// The line end after each screen keeps a search of the result from matching text that begins on
// one screen and ends on the next, so finding a piece here proves it is whole on a single screen.
std::string joined(const std::vector<std::string>& screens) {
  std::string all;
  for (const std::string& screen : screens) all += screen + "\n";
  return all;
}

// parse_sense cuts a meaning into four parts that follow each other: the grammar at the front, the
// bracketed tags, the translation, and the details, which start at the first quoted example or
// marker such as "see:". A part that is absent comes back empty, and the blanks at the seams
// belong to neither side.
TEST(ShapingTest, ASenseIsItsHeadTagsTranslationAndDetails) {
  struct Case {
    std::string meaning;
    SenseParts parts;
  };
  // \x84 is the one-byte ä of the PC character set. Two tags in a row stay one domain with both
  // blanks between them kept, and a tag or word class after a translation stays in the
  // translation.
  const std::vector<Case> cases = {
      {"<neut, n, sg> [adm.] establishment <n>, institution <n> Synonyms: {Anstalt} see: "
       "{H\x84user}",
       {"<neut, n, sg>", "[adm.]", "establishment <n>, institution <n>",
        "Synonyms: {Anstalt} see: {H\x84user}"}},
      {"<neut, n, sg> house <n> \"ein Haus bauen\"  - build a house see: {H\x84user}",
       {"<neut, n, sg>", "", "house <n>", "\"ein Haus bauen\"  - build a house see: {H\x84user}"}},
      {"<masc, n, sg> [ugs.]  [mus.] volta bracket <n> Note: sheet music",
       {"<masc, n, sg>", "[ugs.]  [mus.]", "volta bracket <n>", "Note: sheet music"}},
      // Pronunciations and inflections in parentheses belong to the head, but a translation
      // may begin with parentheses of its own.
      {"(blieb, geblieben) <v> to stay", {"(blieb, geblieben) <v>", "", "to stay", ""}},
      {"/ete/ <n, masc> summer", {"/ete/ <n, masc>", "", "summer", ""}},
      {"(sich) verlaufen", {"", "", "(sich) verlaufen", ""}},
      // Plain text, numbered senses and marker words inside other words are all translation.
      {"bench", {"", "", "bench", ""}},
      {"1. fare 2. go, ride, travel", {"", "", "1. fare 2. go, ride, travel", ""}},
      {"Footnote: small print, oversee: watch", {"", "", "Footnote: small print, oversee: watch", ""}},
      {"<pl>", {"<pl>", "", "", ""}},
  };
  for (const Case& c : cases) {
    const SenseParts parts = parse_sense(c.meaning);
    EXPECT_EQ(parts.head, c.parts.head) << c.meaning;
    EXPECT_EQ(parts.domain, c.parts.domain) << c.meaning;
    EXPECT_EQ(parts.translation, c.parts.translation) << c.meaning;
    EXPECT_EQ(parts.details, c.parts.details) << c.meaning;
  }
}

TEST(ShapingTest, TranslationsComeFirstAndTheGeneralSensesBeforeTheTagged) {
  // The source puts the tagged establishment sense first, so a layout that merely followed the
  // source would be noticed. The last sense comes from a longer word merged into Haus and has to
  // carry that word in front of its translation.
  const SenseList haus = {
      {"", "<neut, n, sg> [adm.] establishment <n>, institution <n> Synonyms: {Anstalt}"},
      {"", "<neut, n, sg> house <n> \"ein Haus bauen\"  - build a house see: {H\x84user}"},
      {"", "<neut, n, sg> home <n>"},
      {"Hausmeisterwohnungsschluesselbund", "<masc, n, sg> keyring <n>"},
  };
  struct Case {
    std::string name;
    MergeStyle style;
    ShapeOptions options;
    std::string screen;
  };
  // In the first screen house, home and keyring have no tag and keep their order, and the [adm.]
  // sense moves to the end. home drops its head because it equals the one before; establishment
  // writes <neut, n, sg> again because keyring's <masc, n, sg> stands between. Details follow
  // after " | ", each led by the sense's first translation without its <n>. In the source's order
  // the details stay with their sense and each head is written out.
  const std::vector<Case> cases = {
      {"laid out", MergeStyle::kJoined, {},
       "(Haus) <neut, n, sg> house <n>; home <n>; Hausmeisterwohnungsschluesselbund: <masc, n, sg> "
       "keyring <n>; <neut, n, sg> [adm.] establishment <n>, institution <n> | house: \"ein Haus "
       "bauen\"  - build a house see: {H\x84user} | establishment: Synonyms: {Anstalt}"},
      {"numbered", MergeStyle::kNumbered, {},
       "(Haus) 1. <neut, n, sg> house <n> 2. home <n> 3. Hausmeisterwohnungsschluesselbund: <masc, "
       "n, sg> keyring <n> 4. <neut, n, sg> [adm.] establishment <n>, institution <n> | house: "
       "\"ein Haus bauen\"  - build a house see: {H\x84user} | establishment: Synonyms: {Anstalt}"},
      {"in the source's order", MergeStyle::kJoined, {true, false, true},
       "(Haus) <neut, n, sg> [adm.] establishment <n>, institution <n> Synonyms: {Anstalt}; <neut, "
       "n, sg> house <n> \"ein Haus bauen\"  - build a house see: {H\x84user}; <neut, n, sg> home "
       "<n>; Hausmeisterwohnungsschluesselbund: <masc, n, sg> keyring <n>"},
      {"without the label", MergeStyle::kJoined, {true, true, false},
       "<neut, n, sg> house <n>; home <n>; Hausmeisterwohnungsschluesselbund: <masc, n, sg> keyring "
       "<n>; <neut, n, sg> [adm.] establishment <n>, institution <n> | house: \"ein Haus bauen\"  - "
       "build a house see: {H\x84user} | establishment: Synonyms: {Anstalt}"},
  };
  for (const Case& c : cases) {
    Layout layout;
    layout.style = c.style;
    layout.options = c.options;
    const Screens screens = shape("Haus", haus, layout);
    // This must hold before meanings[0] is read, and the list is short enough that a second screen
    // would mean a needless cut.
    ASSERT_EQ(screens.meanings.size(), 1u) << c.name;
    EXPECT_EQ(screens.meanings[0], c.screen) << c.name;
    // The flag is expected in just the cases that ask for translations first; with this list that
    // request does change the order.
    EXPECT_EQ(screens.reordered, c.options.translations_first) << c.name;
  }
}

TEST(ShapingTest, WhichSenseComesFirst) {
  struct Case {
    std::string name;
    SenseList senses;
    std::string begins;
  };
  // The tag on a sense's first translation decides: kiddo carries [Am.] right there and goes back,
  // while girl stays in front although the later lass and gal are tagged. A <pl> head puts a sense
  // after the word's own. In the last case the two halves of the screen are ordered apart: mine
  // car leads the translations as the untagged sense, yet dog leads the details because it has a
  // quoted example.
  const std::vector<Case> cases = {
      {"a tag on the first translation",
       {{"", "<neut, n, sg> kiddo <n> [Am.]  [coll.]"},
        {"", "<neut, n, sg> girl <n>, lass <n> [Sc.] , gal <n> [Am.]"}},
       "(M) <neut, n, sg> girl <n>, lass <n> [Sc.] , gal <n> [Am.]; kiddo <n> [Am.]  [coll.]"},
      {"the plural's senses after the word's own",
       {{"", "<pl> girls, lasses"}, {"", "<neut, n, sg> girl <n>"}},
       "(M) <neut, n, sg> girl <n>; <pl> girls, lasses"},
      {"senses alike keep the source's order",
       {{"", "<v> walk <v>"}, {"", "<v, intr> run <v>"}},
       "(M) <v> walk <v>; <v, intr> run <v>"},
      {"details with examples before lists of references",
       {{"", "<n> mine car <n> Synonyms: {Hunt}"},
        {"", "<n> [zool.] dog <n> \"einen Hund abrichten\"  - train a dog see: {Hunde}"}},
       "(M) <n> mine car <n>; [zool.] dog <n> | dog: \"einen Hund abrichten\"  - train a dog "
       "see: {Hunde} | mine car: Synonyms: {Hunt}"},
  };
  for (const Case& c : cases) {
    const Screens screens = shape("M", c.senses);
    // at(0) throws on an empty result, so a layout without screens fails the test instead of
    // reading past the end.
    EXPECT_EQ(screens.meanings.at(0), c.begins) << c.name;
  }
}

// "<n> sense3 <n> "example 3.1 ..."  - translation 3.1 ...": a sense with `examples` examples.
std::string sense_with_examples(int sense, int examples) {
  // With one-digit numbers an example takes 63 characters with its leading blank, and the text
  // before the examples 14. Tests choose their counts by this: six examples make 392 characters,
  // which fit a screen, and forty make 2596, which do not.
  std::string text = "<n> sense" + std::to_string(sense) + " <n>";
  for (int e = 1; e <= examples; ++e) {
    // The sense number keeps the examples of different senses apart, and the words that follow the
    // number keep 1.1 from being found inside 1.10.
    const std::string n = std::to_string(sense) + "." + std::to_string(e);
    text += " \"example " + n + " of some length\"  - translation " + n + " of some length";
  }
  return text;
}

std::vector<std::string> examples_of(const std::string& sense) {
  // The pattern takes an example together with its translation, so a cut anywhere inside the pair
  // makes a later search for it fail. It is static so that it is compiled only once.
  static const std::regex example("\"example [^\"]*\"  - translation [0-9.]+ of some length");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(sense.begin(), sense.end(), example);
       it != std::sregex_iterator(); ++it) {
    // str() copies the match, so the list does not depend on the sense it was taken from.
    found.push_back(it->str());
  }
  return found;
}

// Each screen within 640 characters, named, and pointing to the next; everything of the senses'
// examples whole on some screen.
void expect_screens_hold(const Screens& screens, std::string_view word, const SenseList& senses) {
  const std::string all = joined(screens.meanings);
  for (std::size_t i = 0; i < screens.meanings.size(); ++i) {
    const std::string& screen = screens.meanings[i];
    // The size is that of the finished screen, so the label and the "(more: ...)" count towards
    // the limit as well.
    EXPECT_LE(screen.size(), kScreenMeaning) << screen;
    // Screens count from 1 for the reader but from 0 in the list: index 0 has the bare word, index
    // 1 is "Haus 2", and the screen at index i points on to number i + 2. The last screen must not
    // point anywhere, as no entry would answer.
    const std::string name = i == 0 ? std::string(word) : std::string(word) + " " + std::to_string(i + 1);
    EXPECT_TRUE(screen.starts_with("(" + name + ") ")) << screen;
    if (i + 1 < screens.meanings.size()) {
      EXPECT_TRUE(screen.ends_with(" (more: " + std::string(word) + " " + std::to_string(i + 2) + ")"))
          << screen;
    } else {
      EXPECT_EQ(screen.find("(more: "), std::string::npos) << screen;
    }
  }
  for (const auto& sense : senses) {
    for (const std::string& example : examples_of(sense.second)) {
      EXPECT_NE(all.find(example), std::string::npos) << example;
    }
  }
}

TEST(ShapingTest, WhatDoesNotFitGoesOnToFurtherScreensCutBetweenSenses) {
  SenseList senses;
  // The details of one sense are 377 characters plus 8 for the lead "sense1: ". Two such pieces
  // come to 770, more than a screen holds, so the four senses need at least four screens and the
  // places of the cuts can be seen.
  for (int s = 1; s <= 4; ++s) senses.push_back({"", sense_with_examples(s, 6)});
  const Screens screens = shape("Haus", senses);
  ASSERT_GT(screens.meanings.size(), 2u);
  expect_screens_hold(screens, "Haus", senses);
  // Every translation on the first screen; each sense's details whole on one screen.
  for (int s = 1; s <= 4; ++s) {
    EXPECT_NE(screens.meanings[0].find("sense" + std::to_string(s) + " <n>"), std::string::npos);
    // The colon tells the lead of the details from the translation on the first screen, which
    // reads "sense1 <n>".
    const std::string lead = "sense" + std::to_string(s) + ": ";
    std::size_t holding = 0;
    for (const std::string& screen : screens.meanings) {
      const auto at = screen.find(lead);
      if (at == std::string::npos) continue;
      ++holding;
      // The search starts at the lead and asks for the last of the six examples. Together with the
      // count of one below, this shows that a sense's details begin and end on the same screen.
      EXPECT_NE(screen.find("translation " + std::to_string(s) + ".6 of some length", at),
                std::string::npos)
          << screen;
    }
    EXPECT_EQ(holding, 1u) << lead;
  }
}

TEST(ShapingTest, ASenseTooLongForAScreenIsCutBetweenExamplesOrWords) {
  // Between examples, the sense named again on the screen that goes on.
  const SenseList examples = {{"", sense_with_examples(1, 40)}, {"", "<n> other <n>"}};
  // At 2596 characters the first sense cannot be kept whole. The second has no details and only
  // adds its translation.
  const Screens cut = shape("Haus", examples);
  ASSERT_GT(cut.meanings.size(), 2u);
  expect_screens_hold(cut, "Haus", examples);
  // Beginning right at a quoted example shows that the cut fell between two of them, and the
  // repeated lead tells the reader which sense goes on.
  for (std::size_t i = 1; i < cut.meanings.size(); ++i) {
    EXPECT_TRUE(cut.meanings[i].starts_with("(Haus " + std::to_string(i + 1) + ") sense1: \"example"))
        << cut.meanings[i];
  }

  // A long list of references is cut between them.
  std::string references = "<n> house <n> see:";
  // Each reference takes 17 or 18 characters with its blank and comma, 1790 in all, which is
  // enough for three screens.
  for (int i = 0; i < 100; ++i) references += " {Haus Nummer " + std::to_string(i) + "},";
  references.pop_back();
  const Screens listed = shape("Haus", {{"", references}});
  ASSERT_GT(listed.meanings.size(), 2u);
  const std::string all = joined(listed.meanings);
  for (int i = 0; i < 100; ++i) {
    // The closing brace keeps "Haus Nummer 1" from being found inside "Haus Nummer 10".
    EXPECT_NE(all.find("{Haus Nummer " + std::to_string(i) + "}"), std::string::npos) << i;
  }

  // Between words, or where there are none anywhere: every character is kept.
  struct Case {
    std::string name;
    std::string text;
  };
  std::string words;
  // The numbers make each word different, so a lost, doubled or misplaced word shows when the text
  // is put together again.
  for (int i = 0; i < 300; ++i) words += "word" + std::to_string(i) + " ";
  words.pop_back();
  const std::vector<Case> cases = {{"words", words}, {"one long word", std::string(2000, 'x')}};
  for (const Case& c : cases) {
    const Screens screens = shape("w", {{"", c.text}});
    ASSERT_GT(screens.meanings.size(), 1u) << c.name;
    std::string rest;
    for (std::size_t i = 0; i < screens.meanings.size(); ++i) {
      std::string text = screens.meanings[i];
      EXPECT_LE(text.size(), kScreenMeaning) << c.name;
      // The label ends at the first ") ". The pointer is searched for from the right, because it
      // stands at the end of the screen.
      text = text.substr(text.find(") ") + 2);
      if (i + 1 < screens.meanings.size()) text = text.substr(0, text.rfind(" (more: "));
      // A cut between words uses up the blank there, so it is put back between two screens. The
      // run of 2000 x has no blank to lose, and its pieces join directly. The comparison below
      // then shows that nothing was dropped or repeated.
      rest += (rest.empty() || c.name != "words" ? "" : " ") + text;
    }
    EXPECT_EQ(rest, c.text) << c.name;
  }
}

TEST(ShapingTest, WholeMeaningsStayOneEntryCutOnlyToFitAField) {
  SenseList senses;
  for (int s = 1; s <= 4; ++s) senses.push_back({"", sense_with_examples(s, 6)});
  Layout layout;
  // Without splitting, the 640 characters of a screen are no limit any more; what remains is the
  // length that a field of the file can hold.
  layout.options.split = false;
  const Screens whole = shape("Haus", senses, layout);
  ASSERT_EQ(whole.meanings.size(), 1u);
  EXPECT_GT(whole.meanings[0].size(), kScreenMeaning);
  EXPECT_EQ(whole.left_out, 0u);

  // Over 32767 characters: the pieces that do not fit are left out, and counted.
  const SenseList huge = {{"", std::string(10000, 'a')}, {"", std::string(10000, 'b')},
                          {"", std::string(10000, 'c')}, {"", std::string(10000, 'd')}};
  // Three runs of 10000 stay under 32767 with their separators, and a fourth would pass it. One
  // whole piece is left out, and left_out counts pieces, not characters.
  const Screens cut = shape("w", huge, layout);
  ASSERT_EQ(cut.meanings.size(), 1u);
  EXPECT_LE(cut.meanings[0].size(), fieldfile::kMaxFieldLength);
  EXPECT_EQ(cut.left_out, 1u);
}

TEST(ShapingTest, ContinuationWordsCanBeTyped) {
  struct Case {
    std::string word;
    std::string separator;
    std::size_t digits;
    std::size_t screen;
    std::string name;
  };
  // A name may have 29 characters. A one-character separator and one digit leave 27 for the word,
  // which is just the length of "Arbeitsunfaehigkeitsbeschei". The phrase would be cut inside
  // "anders" there, so it goes back to the blank after "etwas", at 22. When an Esc comes first
  // there is nothing to type, and the name is empty rather than a bare number.
  const std::vector<Case> cases = {
      {"Haus", " ", 1, 2, "Haus 2"},
      {"Haus", " #", 2, 12, "Haus #12"},
      // Cut to leave room for the number: between words where that keeps most of the word.
      {"Arbeitsunfaehigkeitsbescheinigung", " ", 1, 2, "Arbeitsunfaehigkeitsbeschei 2"},
      {"Also ich seh das etwas anders als du", " ", 1, 2, "Also ich seh das etwas 2"},
      // Only what can be typed: up to an Esc; no double quote, which the file could mend, and no
      // line end, which would move what follows it on the screen that names the word.
      {"ab\x1b" "cd", " ", 1, 2, "ab 2"},
      {"say \"hi\"", " ", 1, 3, "say 'hi' 3"},
      {"multi\nline", " ", 1, 2, "multi line 2"},
      {"\x1b" "ab", " ", 1, 2, ""},
  };
  for (const Case& c : cases) {
    const std::string name = ContinuationNames::name(c.word, c.separator, c.digits, c.screen);
    EXPECT_EQ(name, c.name) << c.word;
    EXPECT_LE(name.size(), 29u);
  }

  EntryStore store;
  for (const char* word : {"Haus", "Haus 2-Zimmer-Wohnung", "Hund"}) store.add(word, "x");
  const auto sorted = ordered_entries(store, {true, MergeStyle::kJoined, {}});
  // A name is refused when a word begins with it, not when it begins with a word: "Hun" is refused
  // because of "Hund", while "Hund 2" is free although "Hund" is there. give adds a name to those
  // that are compared, after which "Hund 2" and its beginning "Hund " are refused and "Hund 3"
  // still is not.
  ContinuationNames names(store, sorted);
  EXPECT_FALSE(names.free("Haus 2"));  // "Haus 2-Zimmer-Wohnung" would be found first
  EXPECT_TRUE(names.free("Haus #2"));
  EXPECT_FALSE(names.free("Hun"));
  EXPECT_TRUE(names.free("Hund 2"));
  names.give("Hund 2");
  EXPECT_FALSE(names.free("Hund 2"));
  EXPECT_FALSE(names.free("Hund "));
  EXPECT_TRUE(names.free("Hund 3"));
}

// Every field of a file, as the program reads it, as word and meaning pairs.
std::vector<std::pair<std::string, std::string>> entries_of(const std::string& path) {
  fieldfile::ChannelTable channels;
  channels.open_for_reading(path, 1);
  std::vector<std::pair<std::string, std::string>> entries;
  // The loop has no test for the end: reading past the last field throws Failure, which ends it.
  // The catch stands outside the loop and leaves the pairs read so far in place.
  try {
    for (;;) {
      // The word is read in a statement of its own because C++ does not fix the order in which
      // arguments are evaluated; two reads inside one call could swap word and meaning.
      std::string word = channels.read_field(1);
      entries.emplace_back(std::move(word), channels.read_field(1));
    }
  } catch (const Failure&) {
  }
  return entries;
}

TEST(ShapingTest, EveryScreenOfAnImportIsFoundByTheWordItsPredecessorGives) {
  ScratchDirectory dir;
  std::string tsv;
  std::vector<std::string> all_examples;
  // Each call writes one line of the source, and lines with the same word become the senses of one
  // entry through --merge. The examples are set aside to be searched for in the finished file.
  auto add = [&](const std::string& word, int sense, int examples) {
    const std::string meaning = sense_with_examples(sense, examples);
    tsv += word + "\t" + meaning + "\n";
    for (const std::string& e : examples_of(meaning)) all_examples.push_back(e);
  };
  // The details of such a sense are 322 characters with their lead, and two of them with a
  // separator come to 647. So each word given three of these senses needs three screens.
  for (int s = 1; s <= 3; ++s) add("Hund", s, 5);
  // "Haus 2" would find this first, so Haus's screens are named otherwise.
  for (int s = 1; s <= 3; ++s) add("Haus", s, 5);
  add("Haus 2-Zimmer-Wohnung", 1, 1);
  // Sorts between "Hund" and "Hund 2".
  add("Hund (alt)", 1, 1);
  // Too long to be typed with a number after them, and alike in the part that is left of them.
  for (const char* end : {"schaftskapitaen", "enverein Wien", "in Anna", "abend", "ordnung"}) {
    // The shared beginning has 28 characters, one more than fits beside " 2". The five words are
    // cut to the same 27, so at most one of them can have the plain name and the others need
    // different ones.
    for (int s = 1; s <= 3; ++s) add(std::string("Donaudampfschifffahrtsgesell") + end, s, 5);
  }
  const auto source = dir.write("words.tsv", tsv);

  const ToolRun run = run_tool_with({"import", "--sort", "--merge", source, dir.file("out.dic")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The seven are Hund, Haus and the five long words; the two entries with a single example fit on
  // one screen.
  EXPECT_NE(run.out.find("  split 7 meanings longer than a screen (640 characters) into "),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("no word for their further screens"), std::string::npos) << run.out;
  const ToolRun check = run_tool_with({"check", dir.file("out.dic")});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out.find("warning"), std::string::npos) << check.out;

  const auto entries = entries_of(dir.file("out.dic"));
  std::string all;
  std::map<std::string, std::string> names;  // each continuation's word, from the screen before
  // The pattern is tied to the end of the meaning, where the pointer stands.
  static const std::regex more(" \\(more: (.*)\\)$");
  for (const auto& [word, meaning] : entries) {
    EXPECT_LE(meaning.size(), kScreenMeaning) << word;
    all += meaning + "\n";
    std::smatch next;
    // The map is keyed by the name, so two screens that pointed to the same word would become one
    // pair and the count below would fall short.
    if (std::regex_search(meaning, next, more)) names[next[1]] = word;
  }
  // Seven entries of three screens have two continuations each, which makes 14.
  EXPECT_EQ(names.size(), 14u) << all;
  for (const auto& [name, before] : names) {
    EXPECT_LE(name.size(), 29u) << name;
    // The name is looked up as a user would type it. If a longer word beginning with the same
    // letters were found first, the label in the answer would be a different one.
    const ToolRun found = run_tool_with({"lookup", dir.file("out.dic"), name});
    EXPECT_EQ(found.status, 0) << name;
    EXPECT_TRUE(found.out.starts_with("(" + name + ") ")) << name << " finds " << found.out;
  }
  // "Hund (alt)" lies between the two in the file but does not begin with "Hund 2", so the plain
  // name can be used. "Haus 2-Zimmer-Wohnung" does begin with "Haus 2", so that name must not be
  // given.
  EXPECT_EQ(names.count("Hund 2"), 1u);
  EXPECT_EQ(names.count("Haus 2"), 0u);
  for (const std::string& example : all_examples) {
    EXPECT_NE(all.find(example), std::string::npos) << example;
  }
}

// An entry added for a lower-case or plain-letter form copies the real entry's first screen as
// written, its label and "(more: ...)" included, whether it sorts after the real entry (haus) or
// before it (Madchen, before the names of the real entry's screens are chosen).
TEST(ShapingTest, AddedFormsCopyTheFirstScreenOfALongEntry) {
  ScratchDirectory dir;
  std::string tsv;
  // Three senses of five examples need more than one screen, so the first screen ends with a
  // pointer that the copies have to repeat.
  for (int s = 1; s <= 3; ++s) tsv += "Haus\t" + sense_with_examples(s, 5) + "\n";
  for (int s = 1; s <= 3; ++s) tsv += "M\u00E4dchen\t" + sense_with_examples(s, 5) + "\n";
  const auto source = dir.write("words.tsv", tsv);
  const std::string data = dir.file("data");
  const ToolRun run =
      run_tool_with({"init", "--plain-letters", data, "German", "English", source});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto shows = [&](const std::string& word) {
    return run_tool_with({"-C", data, "lookup", "1", word}).out;
  };
  // The first word of a pair is in the source and the second is made by init: haus by the lower
  // case, Madchen by the plain letter, and madchen by both.
  for (const auto& [real, added] : {std::pair<std::string, std::string>{"Haus", "haus"},
                                    {"M\u00E4dchen", "madchen"},
                                    {"M\u00E4dchen", "Madchen"}}) {
    const std::string first = shows(real);
    EXPECT_TRUE(first.starts_with("(" + real + ") ")) << first;
    EXPECT_TRUE(first.ends_with(" (more: " + real + " 2)\n")) << first;
    // The whole output is compared, so an added form must show the real word in its label and lead
    // on to the real entry's second screen.
    EXPECT_EQ(shows(added), first) << added;
  }
  EXPECT_TRUE(shows("M\u00E4dchen 2").starts_with("(M\u00E4dchen 2) "));
  const ToolRun check = run_tool_with({"check", "--strict", data});
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST(ShapingTest, InitShapesBothDirectionsAndItsOptionsTurnEachPartOff) {
  ScratchDirectory dir;
  DictdDatabase db;
  // The tagged sense is added first, so the shaping has an order to change. The pronunciation in
  // both entries must be missing from the screens expected below.
  db.add("haus", "Haus /h\u02C8a\u028As/ <neut, n, sg>\n [adm.] establishment <n>\n");
  std::string house = "Haus /h\u02C8a\u028As/ <neut, n, sg>\nhouse <n>\n";
  // Twelve examples come to about 714 characters, so Haus needs a second screen whatever else it
  // holds.
  for (int e = 1; e <= 12; ++e) {
    house += "      \"ein Haus Nummer " + std::to_string(e) + " bauen\"  - build house number " +
             std::to_string(e) + " and more\n";
  }
  db.add("haus", house);
  db.write(dir, "deu-eng", true);

  const ToolRun run =
      run_tool_with({"init", dir.file("data"), "German", "English", dir.file("deu-eng.index")});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("checked 4 files: no problems\n"), std::string::npos) << run.out;
  // The two entries for Haus have become one, with the untagged sense in front. The examples went
  // in with double quotes and come back with single ones.
  const ToolRun haus = run_tool_with({"lookup", dir.file("data/ger-eng.dic"), "Haus"});
  EXPECT_TRUE(haus.out.starts_with("(Haus) <neut, n, sg> house <n>; [adm.] establishment <n> | "
                                   "house: 'ein Haus Nummer 1 bauen'"))
      << haus.out;
  EXPECT_TRUE(haus.out.ends_with(" (more: Haus 2)\n")) << haus.out;
  EXPECT_TRUE(run_tool_with({"lookup", dir.file("data/ger-eng.dic"), "Haus 2"})
                  .out.starts_with("(Haus 2) house: "));
  // Turned around, the translations become the words.
  EXPECT_EQ(run_tool_with({"lookup", dir.file("data/eng-ger.dic"), "house"}).out,
            "(house) Haus <neut, n, sg>\n");

  // The directory of the first run is used again, hence --force. The three options after it each
  // undo one thing checked above: the splitting, the order and the label.
  const ToolRun plain = run_tool_with({"init", "--force", "--whole-meanings", "--source-order",
                                       "--no-label", dir.file("data"), "German", "English",
                                       dir.file("deu-eng.index")});
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_TRUE(run_tool_with({"lookup", dir.file("data/ger-eng.dic"), "Haus"})
                  .out.starts_with("<neut, n, sg> [adm.] establishment <n>; <neut, n, sg> house"));
  // An unsplit meaning is longer than a screen, which the tool reports as a warning while still
  // ending with status 0.
  EXPECT_NE(plain.out.find("warning: the meaning of \"Haus\" is "), std::string::npos) << plain.out;

  // import shapes only what it sorts and merges.
  const ToolRun unsorted = run_tool_with({"import", "--merge", "--no-label",
                                          dir.file("deu-eng.index"), dir.file("out.dic")});
  // --sort is missing from the call, so --no-label has nothing to act on. The tool refuses the
  // call instead of ignoring the option.
  EXPECT_EQ(unsorted.status, 2);
  EXPECT_NE(unsorted.err.find("are for --sort --merge"), std::string::npos) << unsorted.err;
}

}  // namespace
}  // namespace lexideck::tools
