// lexideck-dict import and init from StarDict dictionaries: the files a name stands for, the
// text read at any offset however it is packed, the parts and markup made one line, synonyms,
// and broken dictionaries refused by file and place with nothing written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "stardict_dictionary.hpp"
#include "tool_test_support.hpp"
#include "tools/import/dict_text.hpp"
#include "tools/import/stardict.hpp"
#include "tools/import/stardict_text.hpp"

namespace lexideck::tools {
namespace {

using testing::dictzip;
using testing::gzip;
using testing::Packing;
using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::StardictDictionary;
using testing::ToolRun;
using testing::fields_of;
using testing::write_stardict;

// Messages are checked by a part of them, so the tests do not depend on the scratch directory's
// path or on the text around that part.
bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A part of an entry whose parts name their types: the type, then a text and its NUL.
std::string part(char type, const std::string& text) { return type + text + '\0'; }

// Only the first match is replaced. The assertion leaves this function before npos can reach
// replace, which would throw, but it does not end the calling test. ASSERT macros need a function
// that returns void, which is why the text is changed in place.
void replace_in(std::string& text, const std::string& from, const std::string& to) {
  ASSERT_NE(text.find(from), std::string::npos) << from;
  text.replace(text.find(from), from.size(), to);
}

// The words are added in the order of the index. The texts bring a line break with blanks to fold,
// a length well past the 8-byte chunks that write_stardict uses by default, and two-byte UTF-8
// letters. Tests of broken files count on the sizes: 14, 14 and 15 bytes in the .idx, 43 in all,
// and 16, 55 and 20 bytes of text.
StardictDictionary small_book() {
  StardictDictionary book("m");
  book.add("apple", "a fruit,\n  round");
  book.add("house", "a building for people to live in, longer than one chunk");
  book.add("maison", "house (French) \xC3\xA9t\xC3\xA9");
  return book;
}

// These are the fields expected from small_book, word and meaning by turns, with white space
// folded to one blank and é as the single byte \x82 of the PC character set.
const std::vector<std::string> kSmallBookFields = {
    "apple", "a fruit, round", "house", "a building for people to live in, longer than one chunk",
    "maison", "house (French) \x82t\x82"};

TEST(StardictTest, EachNameAndPackingReadsTheSame) {
  struct Case {
    std::string source;  // the name given, in the scratch directory
    Packing packing;
    bool from_option;  // --from stardict, else the format follows from the name
  };
  // The name may be the bare stem or one of the dictionary's files, and each leads to the same
  // set. Plain gzip has the same .dict.dz name as dictzip, so only the content tells them apart.
  const std::vector<Case> cases = {
      {"book.ifo", Packing::kDictzip, false}, {"book", Packing::kDictzip, false},
      {"book.dict.dz", Packing::kDictzip, false}, {"book.idx", Packing::kPlain, false},
      {"book.dict", Packing::kPlain, false},  {"book", Packing::kGzip, false},
      {"book", Packing::kPlain, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + (c.packing == Packing::kGzip ? " gzip" : ""));
    // Each case gets a new directory, so that a book.dict or book.dict.dz of another packing
    // cannot be picked up instead.
    ScratchDirectory dir;
    write_stardict(dir, "book", small_book().files(), c.packing);
    std::vector<std::string> args = {"import"};
    if (c.from_option) args.insert(args.end(), {"--from", "stardict"});
    args.insert(args.end(), {dir.file(c.source), dir.file("out.dic")});
    const ToolRun run = run_tool_with(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fields_of(dir.file("out.dic")), kSmallBookFields);
    // The report must name the files that were read, whatever form of the name was given.
    EXPECT_TRUE(holds(run.out, "read " + dir.file("book.ifo") + ", " + dir.file("book.idx") + " and " +
                                   dir.file(c.packing == Packing::kPlain ? "book.dict" : "book.dict.dz")))
        << run.out;
    EXPECT_TRUE(holds(run.out, "\"Test book\", a StarDict dictionary: 3 headwords\n")) << run.out;
    // Two truth values are compared, so the note has to be there for plain gzip and absent for the
    // other packings.
    EXPECT_EQ(holds(run.out, "has no dictzip chunk table"), c.packing == Packing::kGzip) << run.out;
  }
}

TEST(StardictTest, ADictdDatabaseBesideKeepsItsNames) {
  ScratchDirectory dir;
  write_stardict(dir, "book", small_book().files(), Packing::kPlain);
  // The ending .dict belongs to both formats, so the name alone does not settle it and the files
  // beside it count. The same call is made before and after book.index exists to show the answer
  // change.
  EXPECT_EQ(format_from_name(dir.file("book.dict")), SourceFormat::kStardict);
  dir.write("book.index", "apple\tA\tB\n");
  EXPECT_EQ(format_from_name(dir.file("book.dict")), SourceFormat::kDictd);
  // The ending .ifo belongs to StarDict alone, so the .index beside it makes no difference.
  EXPECT_EQ(format_from_name(dir.file("book.ifo")), SourceFormat::kStardict);
}

// Every range of a text, read in an order that leaves the chunk cache no chance to help, is the
// text's own bytes, whether it is read from dictzip chunks, unpacked gzip or as it stands.
TEST(StardictTest, TheTextReadsBackAtAnyRange) {
  std::string text;
  // The multiplication scatters the numbers (0, 919, 838, ...), so bytes read from a wrong offset
  // are unlikely to look right. The text ends up 306 bytes long.
  for (int i = 0; text.size() < 300; ++i) text += "entry " + std::to_string(i * 7919 % 1000) + ";";
  struct Case {
    std::string name;
    std::string bytes;
    bool compressed;
  };
  // With chunks of 7 each of the non-empty ranges below crosses a chunk border, while 4096 puts
  // the whole text into one chunk. The two gzip members check that unpacking goes on after the
  // first one has ended.
  const std::vector<Case> cases = {
      {"plain", text, false},
      {"dictzip, chunks of 7", dictzip(text, 7), true},
      {"dictzip, one chunk", dictzip(text, 4096), true},
      {"gzip", gzip(text), true},
      {"two gzip members", gzip(text.substr(0, 100)) + gzip(text.substr(100)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dict = open_dict_text(std::make_unique<MemoryBytes>(c.bytes), "t.dict.dz", c.compressed,
                               text.size());
    ASSERT_EQ(dict->size(), text.size());
    std::string out;
    // The lengths are 0, 13, 26 and 39; a read of nothing must succeed and leave an empty string.
    for (std::size_t length = 0; length <= 40; length += 13) {
      for (std::size_t step = 0; step < text.size(); ++step) {
        // The + 1 admits the last offset at which the range still fits, so reads up to the very
        // end are included. For length 13 there are 294 offsets, visited as 0, 97, 194, 291, 94
        // and so on. As 97 and 294 have no common factor, the 306 steps reach each of them.
        const std::size_t offset = (step * 97) % (text.size() - length + 1);
        // The same string is passed each time, so read has to replace what it holds and not add to
        // it.
        dict->read(offset, length, out);
        ASSERT_EQ(out, text.substr(offset, length)) << offset << " " << length;
      }
    }
    dict->read(0, text.size(), out);
    EXPECT_EQ(out, text);
  }
}

TEST(StardictTest, BrokenCompressedTextIsRefused) {
  const std::string text(100, 'x');
  // The text is 110 bytes, which makes the eleven chunks that the expected message counts.
  std::string damaged_chunk = dictzip(text + "abcdefghij", 10);
  // The last eight bytes of a gzip file are its trailer, so the fourteenth from the end is still
  // compressed data. XOR with a value other than zero changes the byte whatever it was.
  damaged_chunk[damaged_chunk.size() - 14] ^= 0x55;  // inside the last chunks
  std::string lying_trailer = dictzip(text, 10);
  // The trailer ends with the length of the text, low byte first, so flipping the lowest bit of
  // the last byte turns 100 into 100 + 16777216. The chunks themselves stay whole.
  lying_trailer[lying_trailer.size() - 1] ^= 1;
  std::string short_table = dictzip(text, 10);
  // Byte 20 is the low byte of the chunk count. Before it come the ten bytes of the gzip header,
  // the length of the extra field, the field's two letters and its own length, then the version
  // and the chunk length.
  short_table[20] = 5;  // five chunks where the table holds ten sizes
  // Thirty bytes keep the gzip header whole but cut the file before the compressed data have
  // ended.
  const std::string truncated_gzip = gzip(text + std::string(5000, 'y')).substr(0, 30);
  struct Case {
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"plain text", "t.dict.dz: not gzip"},
      {damaged_chunk, "t.dict.dz: dictzip chunk 11 of 11 is damaged"},
      {lying_trailer, "not the length the gzip trailer gives"},
      {short_table, "a damaged dictzip chunk table"},
      {truncated_gzip, "t.dict.dz: the gzip data end early"},
  };
  for (const Case& c : cases) {
    // Opening and reading are in one try block, because a fault may come to light at either step:
    // in the header or trailer at once, or in a chunk only when it is unpacked.
    try {
      auto dict = open_dict_text(std::make_unique<MemoryBytes>(c.bytes), "t.dict.dz", true, 5100);
      std::string out;
      // The whole text is read, so that damage in the last chunk is reached too.
      dict->read(0, static_cast<std::size_t>(dict->size()), out);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const SourceError& error) {
      EXPECT_TRUE(holds(error.what(), c.message)) << error.what();
    }
  }
}

TEST(StardictTest, TextOfEachType) {
  struct Case {
    char type;
    std::string text, line;
  };
  // Some literals are split, as in "\xA0" "b", because a hex escape takes in all hex digits that
  // follow. The item "two." is followed by a blank instead of "; " because it already ends with a
  // full stop. A "<" opens a tag only if a name follows and a ">" closes it, so "1 < 2" and "a <b"
  // stay. References to characters that do not exist become U+FFFD, and unknown or unfinished
  // references stay as written. A script that is not closed loses only its tag, not the text after
  // it.
  const std::vector<Case> cases = {
      // Plain types: white space folded, markup left as it is.
      {'m', "  a\n\tb  \r\n c \0", "a b c"},
      {'m', "<b>x</b> &amp;", "<b>x</b> &amp;"},
      {'m', "a\xC2\xA0\xC2\xA0" "b", "a b"},
      {'t', " h\xC9\x99\xCA\x8A \n", "h\xC9\x99\xCA\x8A"},
      // Pango markup, as XMLittre writes it.
      {'g', "<i><small>(m\xC3\xAA-zon) s. f.</small></i>\n\n<b>1\xC2\xB0</b> B\xC3\xA2timent.\n"
            "<span foreground=\"#0000CD\">Ma maison</span>, <span foreground=\"#B22222\">BOSSUET</span>",
       "(m\xC3\xAA-zon) s. f. 1\xC2\xB0 B\xC3\xA2timent. Ma maison, BOSSUET"},
      {'g', "x &lt;y&gt; &quot;z&quot; &apos;&#233;&#xE9;&#XE9;&eacute;&nbsp;&amp;",
       "x <y> \"z\" '\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 &"},
      {'g', "&#0; &#x110000; &#xD800;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
      {'g', "a&#10;&#12;&#x20;&#160;&ensp;b", "a b"},
      {'h', "AT&T &foo; a & b &#; &#x; &amp", "AT&T &foo; a & b &#; &#x; &amp"},
      {'h', "&Alpha;&omega;&sigmaf; &hellip;a&zwnj;b", "\xCE\x91\xCF\x89\xCF\x82 \xE2\x80\xA6" "ab"},
      // HTML: breaks are blanks, items and cells split by "; ", hidden content gone.
      {'h', "a<br>b<br/>c<p>d</p>e<div class=x>f</div>", "a b c d e f"},
      {'h', "<ul><li>one</li><li>two.</li> <li>three</li></ul>", "one; two. three"},
      {'h', "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a; b; c"},
      {'h', "<SCRIPT>var x = '<b>';</script>kept<style>p{}</STYLE>", "kept"},
      {'h', "a <!-- hidden <b> --> b <!DOCTYPE html> c", "a b c"},
      {'h', "<a href=\"x>y\" title='z>'>link</a>", "link"},
      {'h', "1 < 2 and 3 > 2, a <b", "1 < 2 and 3 > 2, a <b"},
      {'h', "<script>never closed <b>bold</b>", "never closed bold"},
      {'h', "x<y>z", "xz"},
      // XDXF: the headword <k> is gone, <tr> is a transcription.
      {'x', "<k>house</k>\n<tr>haus</tr> <def>a building</def>", "haus a building"},
      {'x', "<![CDATA[a <b> c]]> d", "a <b> c d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stardict_text(c.text, c.type), c.line) << c.type << " " << c.text;
  }
}

TEST(StardictTest, EntryDataSplitIntoParts) {
  using Parts = std::vector<std::pair<char, std::string>>;
  struct Case {
    std::string data, types;
    Parts parts;
    std::string fault;  // empty when the data are whole parts
  };
  // A part with an upper-case type begins with its size in four big-endian bytes, followed by that
  // many bytes of data.
  const std::string sound = testing::big_endian(3, 4) + "abc";
  // A lower-case type ends with a NUL and an upper-case type begins with its size. The last type
  // of a given sequence has neither, as the end of the data closes it. Strings with a NUL inside
  // are built with their length, since a plain literal would end at the first NUL. Parts are
  // counted from 1 in the messages and bytes from 0: in "mone\0" followed by \x01, the bad type
  // stands at byte 5.
  const std::vector<Case> cases = {
      {"text", "m", {{'m', "text"}}, ""},
      {std::string("k\xC3\xA6t\0kat", 8), "tm", {{'t', "k\xC3\xA6t"}, {'m', "kat"}}, ""},
      {"kat", "tm", {}, "part 1 (type t, byte 0) has no NUL at its end"},
      {sound + "text", "Wm", {{'W', "abc"}, {'m', "text"}}, ""},
      {"text" + std::string(1, '\0') + "raw bytes", "mP", {{'m', "text"}, {'P', "raw bytes"}}, ""},
      {testing::big_endian(9, 4) + "abc", "Wm", {}, "part 1 (type W, byte 0) is larger than the data"},
      {std::string(2, '\0'), "Wm", {}, "part 1 (type W, byte 0) ends before its size"},
      {"", "tm", {}, ""},
      // Without sametypesequence each part names its type.
      {std::string("mone\0gtwo\0", 10) + "W" + sound + "rimg:a.png", "",
       {{'m', "one"}, {'g', "two"}, {'W', "abc"}, {'r', "img:a.png"}}, ""},
      {std::string("mone\0", 5) + "\x01" "x", "", {}, "byte 5 should name the type of part 2 but is 1"},
      {"W\0\0", "", {}, "part 1 (type W, byte 1) ends before its size"},
  };
  for (const Case& c : cases) {
    std::vector<DataPart> parts;
    EXPECT_EQ(split_parts(c.data, c.types, parts), c.fault) << c.types << " " << c.data;
    // After a fault the parts are not compared, so these cases promise nothing about what the list
    // then holds.
    if (!c.fault.empty()) continue;
    Parts got;
    // The data are copied into strings so that the whole list can be compared and printed at once.
    for (const DataPart& p : parts) got.emplace_back(p.type, std::string(p.data));
    EXPECT_EQ(got, c.parts) << c.types << " " << c.data;
  }
}

TEST(StardictTest, PronunciationsAndPartsThatHoldNoText) {
  // With no types given, the .ifo has no sametypesequence line, and the type letter stands in
  // front of each part instead.
  StardictDictionary book("");  // each part names its type
  // This is a sound with its type letter, its size and two bytes of data.
  const std::string sound = "W" + testing::big_endian(2, 4) + "\x01\x02";
  book.add("cat", part('t', "k\xC3\xA6t") + part('m', "kat, poes") + sound);
  // The stress mark and the vowel of this pronunciation are not in the PC character set, whereas
  // the æ of cat is. The resource list comes last and so needs no NUL.
  book.add("house", part('t', "h\xCB\x88" "a\xCA\x8As") + part('h', "<b>huis</b><br>woning") +
                        "rimg:h.png");
  // This headword has only a sound, so no text is left for a meaning and the entry is dropped.
  book.add("silence", sound);
  ScratchDirectory dir;
  write_stardict(dir, "book", book.files(), Packing::kDictzip);
  const ToolRun run = run_tool_with({"import", dir.file("book"), dir.file("out.dic")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The pronunciation of cat is kept with æ as \x91, while that of house is left out whole rather
  // than written with gaps.
  EXPECT_EQ(fields_of(dir.file("out.dic")),
            (std::vector<std::string>{"cat", "/k\x91t/ kat, poes", "house", "huis woning"}));
  EXPECT_TRUE(holds(run.out, "left out 1 pronunciation the PC character set cannot write")) << run.out;
  EXPECT_TRUE(holds(run.out, "left out 1 headword with no definition")) << run.out;
  // The three parts are the sounds of cat and silence and the resource list of house.
  EXPECT_TRUE(holds(run.out, "left out 3 data parts that hold no text: 2 sounds (W), 1 resource lists (r)"))
      << run.out;

  const ToolRun kept = run_tool_with(
      {"import", "--keep-pronunciation", dir.file("book"), dir.file("kept.dic")});
  ASSERT_EQ(kept.status, 0) << kept.err;
  // Words and meanings come by turns, so index 3 is the meaning of the second entry.
  const std::string kept_house = fields_of(dir.file("kept.dic")).at(3);
  // Only the letters around the unwritable characters are checked, which leaves open what is
  // written in their place.
  EXPECT_TRUE(kept_house.starts_with("/h") && kept_house.ends_with("s/ huis woning")) << kept_house;
}

// Synonyms give their headword by its place from 0, so 3 is "nothing", whose text is empty. Of the
// six, "house" repeats its headword and "none" leads to no meaning, which leaves four to be
// written.
StardictDictionary book_with_synonyms() {
  StardictDictionary book("m");
  book.add("apple", "appel");
  book.add("go", "gaan");
  book.add("house", "huis");
  book.add("nothing", "");
  book.add_synonym("apples", 0);
  book.add_synonym("gone", 1);
  book.add_synonym("House", 2);
  book.add_synonym("house", 2);  // the headword itself
  book.add_synonym("none", 3);
  book.add_synonym("went", 1);
  return book;
}

TEST(StardictTest, SynonymsLeadToTheirHeadwordsMeaning) {
  ScratchDirectory dir;
  write_stardict(dir, "book", book_with_synonyms().files(), Packing::kDictzip);
  const ToolRun run = run_tool_with({"import", dir.file("book.ifo"), dir.file("out.dic")});
  ASSERT_EQ(run.status, 0) << run.err;
  // In the order of the index and the synonyms merged, as StarDict sorts them.
  EXPECT_EQ(fields_of(dir.file("out.dic")),
            (std::vector<std::string>{"apple", "appel", "apples", "apple: appel", "go", "gaan", "gone",
                                      "go: gaan", "House", "house: huis", "house", "huis", "went",
                                      "go: gaan"}));
  // The .syn is named in the report only when the dictionary has one, as here.
  EXPECT_TRUE(holds(run.out, "read " + dir.file("book.ifo") + ", " + dir.file("book.idx") + ", " +
                                 dir.file("book.syn") + " and " + dir.file("book.dict.dz")))
      << run.out;
  // There are three headwords, not four, because "nothing" has no definition and is left out.
  EXPECT_TRUE(holds(run.out, "3 headwords and 4 synonyms (each with its headword's meaning)")) << run.out;
  EXPECT_TRUE(holds(run.out, "left out 1 synonym of headwords with no definition")) << run.out;
  EXPECT_TRUE(holds(run.out, "left out 1 synonym the same as its headword")) << run.out;

  const ToolRun reversed =
      run_tool_with({"import", "--reverse", dir.file("book.ifo"), dir.file("reversed.dic")});
  ASSERT_EQ(reversed.status, 0) << reversed.err;
  EXPECT_EQ(fields_of(dir.file("reversed.dic")),
            (std::vector<std::string>{"appel", "apple", "gaan", "go", "huis", "house"}));
  // Turned around, "appel" would lead to "apple" once for the headword and again for each synonym.
  // All six are therefore left out, including the two that the import in the usual direction drops
  // for other reasons.
  EXPECT_TRUE(holds(reversed.out, "left out 6 synonyms: turned around, each would only repeat"))
      << reversed.out;
}

TEST(StardictTest, SixtyFourBitOffsets) {
  StardictDictionary book = small_book();
  // This widens the offset in each .idx entry to eight bytes, while the size stays at four, and
  // adds the idxoffsetbits line to the .ifo. A reader that ignored the line would lose its place
  // after the first word.
  book.use_64_bit_offsets();
  ScratchDirectory dir;
  write_stardict(dir, "book", book.files(), Packing::kPlain);
  const ToolRun run = run_tool_with({"import", dir.file("book.ifo"), dir.file("out.dic")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fields_of(dir.file("out.dic")), kSmallBookFields);
}

TEST(StardictTest, BrokenDictionariesWriteNothing) {
  using testing::StardictFileSet;
  struct Case {
    std::string name;
    std::function<void(StardictFileSet&)> change;
    std::string message;
  };
  // The .ifo of small_book has six lines: the opening line, version, bookname, wordcount,
  // idxfilesize and sametypesequence. This is where the line numbers in the messages come from,
  // and why an added line is the seventh. For "past the end", the text holds the last headword's
  // data first, so "apple" has bytes 75 to 90 and is the one that a cut to 50 bytes loses.
  const std::vector<Case> cases = {
      {"no .ifo", [](StardictFileSet& f) { f.ifo = "hello\n"; },
       "book.ifo:1: not a StarDict .ifo (it begins with \"StarDict's dict ifo file\")"},
      {"version", [](StardictFileSet& f) { replace_in(f.ifo, "version=2.4.2", "version=9"); },
       "book.ifo:2: version 9 is not one this import reads"},
      {"no version", [](StardictFileSet& f) { replace_in(f.ifo, "version=2.4.2\n", ""); },
       "book.ifo: no version line"},
      {"word count", [](StardictFileSet& f) { replace_in(f.ifo, "wordcount=3", "wordcount=3x"); },
       "book.ifo:4: wordcount is not a number: \"3x\""},
      {"twice", [](StardictFileSet& f) { f.ifo += "wordcount=3\n"; },
       "book.ifo:7: wordcount is given twice"},
      {"offset bits", [](StardictFileSet& f) { f.ifo += "idxoffsetbits=16\n"; },
       "book.ifo:7: idxoffsetbits is neither 32 nor 64"},
      {"types", [](StardictFileSet& f) {
         replace_in(f.ifo, "sametypesequence=m", "sametypesequence=m1");
       }, "book.ifo:6: sametypesequence holds \"m1\", not only type letters"},
      {"count", [](StardictFileSet& f) { replace_in(f.ifo, "wordcount=3", "wordcount=4"); },
       "book.idx holds 3 entries where the .ifo's wordcount says 4"},
      {"index size", [](StardictFileSet& f) { f.idx += "x"; },
       "book.idx holds 44 bytes where the .ifo's idxfilesize says 43"},
      {"cut index", [](StardictFileSet& f) {
         // The third entry starts at byte 28, after two entries of 14. Of its 15 bytes 12 are
         // left: "maison" with its NUL and five of the eight bytes for offset and size.
         f.idx.resize(40);
         // The .ifo is changed to the new size, since otherwise the comparison of sizes would stop
         // the import before it came to the cut entry.
         replace_in(f.ifo, "idxfilesize=43", "idxfilesize=40");
       }, "book.idx: entry 3 (byte 28): ends before its offset and size"},
      {"past the end", [](StardictFileSet& f) { f.dict.resize(50); },
       "book.idx: entry 1 (byte 0): \"apple\" points past the end of"},
      {"synonym", [](StardictFileSet& f) { f.syn = std::string("pomme\0\0\0\0\x03", 10); },
       "book.syn: entry 1 (byte 0): stands for headword 4 of "},
      {"synonym count", [](StardictFileSet& f) {
         // The synonym itself is valid and stands for headword 0, so only the count in the .ifo is
         // wrong.
         f.syn = std::string("pomme\0\0\0\0\x00", 10);
         f.ifo += "synwordcount=2\n";
       }, "book.syn holds 1 entry where the .ifo's synwordcount says 2"},
      {"parts", [](StardictFileSet& f) {
         // With two types the first part needs a NUL at its end, and the text of "apple" has none.
         replace_in(f.ifo, "sametypesequence=m", "sametypesequence=tm");
       }, "book.dict: the data of \"apple\" (entry 1 of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    StardictFileSet files = small_book().files();
    // The change is made to the files in memory before they are written, so each case starts from
    // a whole dictionary and has one fault.
    c.change(files);
    write_stardict(dir, "book", files, Packing::kPlain);
    const ToolRun run = run_tool_with({"import", dir.file("book.ifo"), dir.file("out.dic")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(holds(run.err, c.message)) << run.err;
    EXPECT_TRUE(holds(run.err, "; nothing was written")) << run.err;
    // The output must not exist at all, not even empty, when the source is refused.
    EXPECT_FALSE(dir.exists("out.dic"));
  }
}

TEST(StardictTest, MissingFilesAndWrongOptions) {
  ScratchDirectory dir;
  write_stardict(dir, "book", small_book().files(), Packing::kPlain);
  // This .ifo has no .idx beside it, and the next dictionary has both but no text, so each stops
  // at a different missing file.
  dir.write("lone.ifo", small_book().files().ifo);
  dir.write("nodict.ifo", small_book().files().ifo);
  dir.write("nodict.idx", small_book().files().idx);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 1 means that the source cannot be read, and 2 that the options do not suit it.
  const std::vector<Case> cases = {
      {{dir.file("lone.ifo")}, 1, "lone.idx: no StarDict index beside " + dir.file("lone.ifo")},
      {{dir.file("nodict")}, 1, "nodict.dict.dz or " + dir.file("nodict.dict") + ": no StarDict text beside"},
      {{"--from", "stardict", dir.file("nothing")}, 1, "nothing.ifo: no such StarDict .ifo"},
      {{"--encoding", "latin-1", dir.file("book")}, 2, "--encoding is for tsv and csv sources"},
      {{"--header", dir.file("book.ifo")}, 2, "--columns and --header are for tsv and csv sources"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(dir.file("out.dic"));
    const ToolRun run = run_tool_with(args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_TRUE(holds(run.err, c.message)) << run.err;
  }
  EXPECT_FALSE(dir.exists("out.dic"));
}

TEST(StardictTest, APackedIndex) {
  ScratchDirectory dir;
  const testing::StardictFileSet files = small_book().files();
  write_stardict(dir, "book", files, Packing::kDictzip);
  // The plain index is removed, so the import can succeed only by finding and unpacking
  // book.idx.gz.
  std::filesystem::remove(dir.file("book.idx"));
  dir.write("book.idx.gz", gzip(files.idx));
  const ToolRun run = run_tool_with({"import", dir.file("book"), dir.file("out.dic")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fields_of(dir.file("out.dic")), kSmallBookFields);
}

// Four names, the last two StarDict stems: no DIR is meant, so it is the user's own.
TEST(StardictTest, InitFromStems) {
  ScratchDirectory dir;
  write_stardict(dir, "book", book_with_synonyms().files(), Packing::kDictzip);
  const char* saved = ::getenv("XDG_DATA_HOME");
  // The value is copied because the pointer from getenv may no longer be good once setenv has
  // changed the variable.
  const std::string previous = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
  const ToolRun run = run_tool_with({"init", "English", "Dutch", dir.file("book"), dir.file("book")});
  // The variable is restored before the first assertion, because a failed ASSERT returns at once
  // and would leave later tests with the scratch directory. A variable that was not set is removed
  // again, which is not the same as setting it to an empty text.
  if (saved) {
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const std::string data = dir.file("xdg/lexideck");
  // The book was given for both directions, so 1 and 2 both know its synonyms. The label shows the
  // synonym that was looked up, and the meaning names its headword.
  EXPECT_EQ(run_tool_with({"-C", data, "lookup", "1", "went"}).out, "(went) go: gaan\n");
  EXPECT_EQ(run_tool_with({"-C", data, "lookup", "2", "apples"}).out, "(apples) apple: appel\n");
}

}  // namespace
}  // namespace lexideck::tools
