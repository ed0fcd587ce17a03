// The information screen: its rows and colours, the free-memory line, and leaving on any key.
#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

using InfoScreen = ProgramTest;

// Opens the information screen with "4" on a platform that reports a chosen amount of memory,
// checks the text and colours of its two halves, and then leaves it with a key.
TEST_F(InfoScreen, ShowsNameMakerAddressAndFreeMemory) {
  write_standard_files();
  platform.memory = 512;
  EXPECT_EQ(run(keys({"4"})), std::nullopt);
  EXPECT_EQ(row(6), std::string(30, ' ') + "LexiDeck ver 1.0");
  EXPECT_EQ(row(8), std::string(37, ' ') + "by");
  EXPECT_EQ(row(10), std::string(32, ' ') + "ORVANEX-LABS");
  for (int r : {6, 8, 10}) EXPECT_TRUE(text_colour(r, 1, 80, 3)) << "row " << r;

  // Pads to 39 columns so that what follows starts in column 40. The text must not be longer than
  // 39, or the unsigned subtraction would wrap.
  const auto left = [](std::string text) { return text.append(39 - text.size(), ' '); };
  EXPECT_EQ(row(13), left("ORVANEX-LABS") + std::string(12, ' ') + "Free memory :");
  EXPECT_EQ(row(14), "Tarrow Street 4");
  // From column 40: eleven blanks, the number with its blanks, "bytes".
  EXPECT_EQ(row(15), left("Quellenburg") + std::string(11, ' ') + " 512 bytes");
  EXPECT_EQ(row(16), "Veldoria (europe)");
  for (int r = 13; r <= 16; ++r) {
    EXPECT_TRUE(text_colour(r, 1, 39, 7)) << "row " << r;
    EXPECT_TRUE(text_colour(r, 40, 80, 4)) << "row " << r;
  }
  for (int r : {5, 7, 9, 11, 12}) EXPECT_EQ(row(r), "") << "row " << r;
}

TEST_F(InfoScreen, LargeFigureStaysOnItsRow) {
  write_standard_files();
  platform.memory = 68719476736;  // 64 GiB
  EXPECT_EQ(run(keys({"4"})), std::nullopt);
  // Offset 39 is column 40. The 11 blanks, the 11 digits with a blank on each side and "bytes"
  // take 29 columns and end at column 68.
  EXPECT_EQ(row(15).substr(39), std::string(11, ' ') + " 68719476736 bytes");
}

TEST_F(InfoScreen, AnyKeyReturnsToTheMenu) {
  write_standard_files();
  EXPECT_EQ(run(keys({"4", kUp})), std::nullopt);
  expect_menu();
  EXPECT_EQ(display.poll_colours.back(), 1);
}

}  // namespace
}  // namespace lexideck::app::testing
