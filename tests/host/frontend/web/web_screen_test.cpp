// The text cells the page reads back from the screen: each cell's colours as the attribute gave
// them (background high, foreground low), on the 80- and 132-column screens the file list uses.
#include <gtest/gtest.h>

#include <cstdint>

#include "display/mode_set.h"
#include "display/mode_table.h"
#include "host/frontend/web/web_screen.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "shell/startup.h"

namespace {

struct CellCase {
  const char* What;
  uint8_t Character;
  uint8_t Attribute;
  uint8_t Colours;   // what the page reads
};

// clang-format off
const CellCase Cases[] = {
    {"a name",                          'A',  0x07, 0x07},
    {"a picked name",                   'B',  0x01, 0x01},
    {"the highlight",                   'C',  0x70, 0x70},
    {"the highlight on a picked name",  'D',  0x10, 0x10},
    {"a blank of the highlight",        0,    0x70, 0x77},
    {"a space of a prompt",             ' ',  0x70, 0x77},
    {"a bright blinking attribute",     'E',  0x9E, 0x1E},   // blinking: the background's bit 3 is the blink bit
    {"an empty cell",                   0,    0x07, 0x00},
};
// clang-format on

class WebScreenTest : public testing::TestWithParam<uint16_t> {
 protected:
  void SetUp() override {
    PcReset(PcConfig{});
    ResetProgram();
    SetUpDisplay();
    SetBiosMode(GetParam());
  }
};

TEST_P(WebScreenTest, ReadsEachCellsCharacterAndColours) {
  TextCells cells;
  ASSERT_TRUE(ReadTextCells(cells));
  ASSERT_EQ(GetParam() == 0x03 ? 80 : 132, cells.Columns);
  // each case a few columns apart from the second row on, and a name in the screen's last cell
  const auto place = [&](size_t i) { return cells.Columns + int(i) * 13; };
  const int last = cells.Columns * cells.Rows - 1;
  for (size_t i = 0; i < std::size(Cases); ++i)
    FarWrite16(0xB800, uint16_t(2 * place(i)), uint16_t(Cases[i].Attribute << 8 | Cases[i].Character));
  FarWrite16(0xB800, uint16_t(2 * last), uint16_t(0x01 << 8 | 'Z'));
  ASSERT_TRUE(ReadTextCells(cells));
  ASSERT_EQ(size_t(cells.Columns * cells.Rows), cells.Characters.size());
  ASSERT_EQ(cells.Characters.size(), cells.Colours.size());
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const size_t at = size_t(place(i));
    EXPECT_EQ(Cases[i].Colours, cells.Colours[at]) << Cases[i].What;
    EXPECT_EQ(Cases[i].Character ? char(Cases[i].Character) : ' ', cells.Characters[at]) << Cases[i].What;
  }
  EXPECT_EQ(0x01, cells.Colours[size_t(last)]);
  EXPECT_EQ('Z', cells.Characters[size_t(last)]);
}

INSTANTIATE_TEST_SUITE_P(TextModes, WebScreenTest, testing::Values(uint16_t(0x03), uint16_t(0x1C)));

TEST(WebScreen, AGraphicsModeHasNoCells) {
  PcReset(PcConfig{});
  ResetProgram();
  SetUpDisplay();
  SetBiosMode(0x13);
  TextCells cells;
  EXPECT_FALSE(ReadTextCells(cells));
}

}   // namespace
