// Word entry and confirmation: heading and echo in both directions, the 29-letter limit, keys
// stored as letters, retyping after n, and Esc.
#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

using WordEntry = ProgramTest;

// A menu key with the heading and the dictionary file that its direction must bring.
struct DirectionCase {
  const char* menu_key;
  const char* heading;
  const char* dictionary;
  friend std::ostream& operator<<(std::ostream& out, const DirectionCase& c) { return out << c.menu_key; }
};

class WordEntryDirection : public ProgramTest,
                           public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(WordEntryDirection, HeadingEchoAndConfirmation) {
  write_standard_files();
  // The script ends after Enter, so the program is still waiting for an answer and run() has no
  // exit status to return.
  EXPECT_EQ(run(script({{key(GetParam().menu_key)}, typed("house"), {key(kEnter)}})),
            std::nullopt)
      << "waits for y or n";
  EXPECT_EQ(row(6), GetParam().heading);
  EXPECT_TRUE(text_colour(6, 1, 80, 4));
  EXPECT_EQ(row(8), "Enter word : house");
  // "Enter word :" fills columns 1 to 12, column 13 is a blank in colour 0, and the five letters
  // of "house" stand in columns 14 to 18.
  EXPECT_TRUE(text_colour(8, 1, 12, 7));
  EXPECT_EQ(colour(8, 13), 0);
  EXPECT_TRUE(text_colour(8, 14, 18, 1)) << "letters are blue";
  EXPECT_EQ(glyph(8, 14)->character, 'h');
  EXPECT_EQ(row(10), "Is This correct ? y/n");
  EXPECT_TRUE(text_colour(10, 1, 80, 7));
  // The other rows from 5 to 16 must be empty, so nothing of the menu is left around the entry.
  for (int r : {5, 7, 9, 11, 12, 13, 14, 15, 16}) EXPECT_EQ(row(r), "") << "row " << r;
  EXPECT_EQ(state.search_word, "house");
  EXPECT_EQ(state.typed_count, 5);
  EXPECT_EQ(state.dictionary_file, GetParam().dictionary);
}

INSTANTIATE_TEST_SUITE_P(Directions, WordEntryDirection,
                         ::testing::Values(DirectionCase{"1", "English to Dutch", "eng-nld.dic"},
                                           DirectionCase{"2", "Dutch to English", "nld-eng.dic"}));

TEST_F(WordEntry, LettersAfterTheFirstKeepTheColoursRunning) {
  write_standard_files();
  EXPECT_EQ(run(script({{key("1")}, typed("ab")})), std::nullopt);
  // Menu poll (1); entry polls restart at 1 and run on across letters: 1, 2, then the spent poll.
  const std::vector<int> entry(display.poll_colours.begin() + 1, display.poll_colours.end());
  EXPECT_EQ(entry, (std::vector<int>{1, 2, 3}));
}

// A word holds at most 29 letters. The 30th key is counted, so typed_count is 30, but it is
// neither stored nor echoed, and the confirmation appears without Enter.
TEST_F(WordEntry, ThirtiethKeyEndsTheWordUnstored) {
  write_standard_files();
  const std::string letters = "abcdefghijklmnopqrstuvwxyzabc";  // 29
  EXPECT_EQ(run(script({{key("1")}, typed(letters), {key("Q")}})), std::nullopt);
  EXPECT_EQ(row(8), "Enter word : " + letters) << "the 30th key is not echoed";
  EXPECT_EQ(row(10), "Is This correct ? y/n");
  EXPECT_EQ(state.search_word, letters);
  EXPECT_EQ(state.typed_count, 30);
  EXPECT_EQ(state.letters[30], "");
}

TEST_F(WordEntry, EnterAsTheThirtiethKeyConfirms) {
  write_standard_files();
  const std::string letters(29, 'x');
  // Enter is recognised before the limit applies, so it is not counted and typed_count stays at
  // 29.
  EXPECT_EQ(run(script({{key("1")}, typed(letters), {key(kEnter)}})), std::nullopt);
  EXPECT_EQ(row(10), "Is This correct ? y/n");
  EXPECT_EQ(state.typed_count, 29);
  EXPECT_EQ(state.search_word, letters);
}

// Esc is still obeyed in the 30th position. It goes back to the menu and clears the word and the
// count, while the chosen dictionary stays set.
TEST_F(WordEntry, EscAsTheThirtiethKeyAbandons) {
  write_standard_files();
  EXPECT_EQ(run(script({{key("1")}, typed(std::string(29, 'x')), {key(kEsc)}})), std::nullopt);
  expect_menu();
  EXPECT_EQ(state.search_word, "");
  EXPECT_EQ(state.typed_count, 0);
  EXPECT_EQ(state.letters[29], "x") << "letters keep their slots";
  EXPECT_EQ(state.dictionary_file, "eng-nld.dic");
}

TEST_F(WordEntry, BackspaceAndArrowsAreLetters) {
  write_standard_files();
  EXPECT_EQ(run(script({keys({"1", "a", kBackspace, kLeft, "b", kEnter})})), std::nullopt);
  // Each key counts once and takes one slot, even the arrow, whose code is two bytes long. The
  // word is therefore five bytes long with a count of 4.
  EXPECT_EQ(state.typed_count, 4);
  EXPECT_EQ(state.letters[2], kBackspace);
  EXPECT_EQ(state.letters[3], kLeft);
  EXPECT_EQ(state.search_word, "a" + kBackspace + kLeft + "b");
  // Backspace shows its glyph; the arrow's code 0 shows blank and its "K" is overwritten by the
  // next letter's echo.
  EXPECT_EQ(row(8), "Enter word : a\u25D8 b");
}

TEST_F(WordEntry, NoStartsAgainOnAClearedArea) {
  write_standard_files();
  // The word is refused twice, once with n and once with N, and each new word is shorter than the
  // one before. Anything left of "huxx" or "hu" would show on row 8 or in search_word.
  EXPECT_EQ(run(script({{key("2")}, typed("huxx"), keys({kEnter, "n"}), typed("hu"),
                        keys({kEnter, "N"}), typed("k"), {key(kEnter)}})),
            std::nullopt);
  EXPECT_EQ(row(6), "Dutch to English");
  EXPECT_EQ(row(8), "Enter word : k");
  EXPECT_EQ(state.search_word, "k");
  EXPECT_EQ(state.typed_count, 1);
  // The fourth slot still holds the last letter of "huxx", so the word has to be built from the
  // first typed_count slots only.
  EXPECT_EQ(state.letters[4], "x") << "older letters stay in their slots";
}

TEST_F(WordEntry, ConfirmationWaitsForYOrN) {
  write_standard_files();
  // Esc and other keys do nothing at the confirmation; the colours run on across them.
  EXPECT_EQ(run(script({{key("1")}, typed("c"), keys({kEnter, kEsc, "q", kRight})})),
            std::nullopt);
  EXPECT_EQ(row(10), "Is This correct ? y/n");
  EXPECT_EQ(state.search_word, "c");
  // The last four polls are Esc, q, the right arrow and the one that finds the script spent. They
  // count from 1, so the colours start afresh at the confirmation.
  const std::vector<int> last(display.poll_colours.end() - 4, display.poll_colours.end());
  EXPECT_EQ(last, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace lexideck::app::testing
