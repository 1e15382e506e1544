// Pixels and rows on the banked, 13h and planar layouts: round trips, bank crossings, clipping,
// and single planar pixels that leave their neighbours alone.
#include <gtest/gtest.h>

#include <vector>

#include "base/settings.h"
#include "display/chipset.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/pixels.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "shell/startup.h"

namespace {

// A card with its modes, set to mode for a picture of the given size.
void ShowMode(uint16_t mode, uint16_t width, uint16_t height, CardKind card = CardKind::Et4000) {
  PcConfig config;
  config.Card = card;
  PcReset(config);
  ResetProgram();
  SetUpDisplay();
  Settings.AutoMode = 0;
  VideoState.ModeNumber = mode;
  CurrentInfo.ScreenWidth = width;
  CurrentInfo.ScreenHeight = height;
  SetModeForPicture();
  ComputeCentring();
}

std::vector<uint8_t> Pattern(int count, int seed) {
  std::vector<uint8_t> row(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) row[size_t(i)] = uint8_t(i * 7 + seed * 13 + (i >> 3));
  return row;
}

// The byte of video memory at a linear address of the 256-colour layout.
uint8_t VideoByte(uint32_t linear) {
  SelectBank(int16_t(linear >> 16));
  return FarRead8(0xA000, uint16_t(linear));
}

// How many times the ET4000 bank register is written while body runs.
template <typename Body>
int BankWrites(Body body) {
  std::vector<PortEvent> log;
  Ports.Log = &log;
  body();
  Ports.Log = nullptr;
  int writes = 0;
  for (const PortEvent& event : log) writes += event.Output && event.Port == 0x3CD;
  return writes;
}

TEST(Rows, ReadRowGivesBackWhatWriteRowDrewInEveryMode) {
  struct Case {
    uint16_t Mode;
    CardKind Card;
    uint16_t Width, Height;   // the picture
    uint8_t Mask;             // the bits a pixel keeps on this layout
  } cases[] = {
      {0x10, CardKind::Et4000, 640, 350, 0x0F},   {0x12, CardKind::Et4000, 640, 480, 0x0F},
      {0x13, CardKind::Et4000, 300, 180, 0xFF},   {0x100, CardKind::Ati, 600, 400, 0xFF},
      {0x101, CardKind::Et4000, 500, 300, 0xFF},  {0x103, CardKind::Et4000, 800, 600, 0xFF},
      {0x105, CardKind::Et4000, 1000, 700, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Mode);
    ShowMode(c.Mode, c.Width, c.Height, c.Card);
    std::vector<int16_t> rows = {0, 1, int16_t(c.Height / 2), int16_t(c.Height - 1)};
    for (int16_t y : rows) {
      std::vector<uint8_t> row = Pattern(c.Width, y);
      WriteRow(int16_t(c.Width), y, row.data());
    }
    for (int16_t y : rows) {
      SCOPED_TRACE(y);
      std::vector<uint8_t> want = Pattern(c.Width, y), got(2048, 0xEE);
      ReadRow(int16_t(c.Width), y, got.data());
      for (int i = 0; i < c.Width; ++i) ASSERT_EQ(want[size_t(i)] & c.Mask, got[size_t(i)]) << "pixel " << i;
    }
  }
}

TEST(Rows, BankedRowsSwitchBankOnceAtTheCrossing) {
  struct Case {
    uint16_t Mode, Width, Height;
    int16_t Row;
    uint32_t Start;   // linear address of the row's first pixel
    int Crossing;     // first pixel in the next bank
  } cases[] = {{0x101, 640, 480, 102, 65280, 256}, {0x103, 800, 600, 81, 64800, 736}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    ShowMode(c.Mode, c.Width, c.Height);
    std::vector<uint8_t> row = Pattern(c.Width, 3);
    EXPECT_EQ(2, BankWrites([&] { WriteRow(int16_t(c.Width), c.Row, row.data()); }));
    EXPECT_EQ(1, ChipsetState.CurrentBank);
    EXPECT_EQ(0, BankWrites([&] { WriteRow(int16_t(c.Width), c.Row + 1, row.data()); }));
    EXPECT_EQ(row[0], VideoByte(c.Start));
    EXPECT_EQ(row[size_t(c.Crossing - 1)], VideoByte(65535));
    EXPECT_EQ(row[size_t(c.Crossing)], VideoByte(65536));
    EXPECT_EQ(row[size_t(c.Width - 1)], VideoByte(c.Start + c.Width - 1));
  }
}

TEST(Rows, FirstPixelAfterAModeSetSelectsItsBank) {
  ShowMode(0x101, 640, 480);
  std::vector<uint8_t> row = Pattern(640, 1);
  EXPECT_EQ(1, BankWrites([&] { WriteRow(640, 0, row.data()); }));
  SetModeForPicture();
  EXPECT_EQ(1, BankWrites([&] { PutPixel(0, 0, 9); }));
}

TEST(Rows, BankedRowsClipToTheModeAndSkipRowsOutsideIt) {
  ShowMode(0x101, 640, 480);
  std::vector<uint8_t> wide = Pattern(1000, 5), other(640, 0x11);
  WriteRow(640, 11, other.data());
  WriteRow(1000, 10, wide.data());
  std::vector<uint8_t> got(1024);
  ReadRow(640, 11, got.data());
  EXPECT_EQ(other, std::vector<uint8_t>(got.begin(), got.begin() + 640)) << "the next row was drawn over";
  ReadRow(640, 10, got.data());
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 640, wide.begin()));
  WriteRow(640, 480, wide.data());
  WriteRow(640, -1, wide.data());
  WriteRow(-5, 12, wide.data());
  ReadRow(640, 0, got.data());
  EXPECT_EQ(0, got[0]);
  EXPECT_EQ(0, VideoByte(640 * 12));
}

TEST(Rows, CentredRowsLandAtTheirOffsets) {
  ShowMode(0x13, 100, 100);   // OffsetX 110, OffsetY 50
  ASSERT_EQ(110, VideoState.OffsetX);
  ASSERT_EQ(50, VideoState.OffsetY);
  std::vector<uint8_t> row = Pattern(100, 2);
  WriteRow(100, 10, row.data());
  EXPECT_EQ(row[0], FarRead8(0xA000, 19310));
  EXPECT_EQ(row[99], FarRead8(0xA000, 19409));
  EXPECT_EQ(0, FarRead8(0xA000, 19309));
  WriteRow(100, 150, row.data());   // screen row 200: outside
  EXPECT_EQ(0, FarRead8(0xA000, uint16_t(199 * 320 + 110 + 320)));

  ShowMode(0x101, 321, 200);   // OffsetX 159, OffsetY 140
  std::vector<uint8_t> wide = Pattern(321, 4);
  WriteRow(321, 0, wide.data());
  EXPECT_EQ(wide[0], VideoByte(140 * 640 + 159));
  EXPECT_EQ(wide[320], VideoByte(140 * 640 + 159 + 320));
}

TEST(Rows, PlanarRowsStartAtTheLeftAndFillTheLineWithColourZero) {
  ShowMode(0x12, 100, 100);
  std::vector<uint8_t> full(640, 0x0F), shortRow = Pattern(100, 6), got(640);
  WriteRow(640, 7, full.data());
  WriteRow(100, 7, shortRow.data());
  ReadRow(100, 7, got.data());
  for (int i = 0; i < 640; ++i) ASSERT_EQ(i < 100 ? shortRow[size_t(i)] & 0x0F : 0, got[size_t(i)]) << i;
  WriteRow(640, 479, full.data());
  ReadRow(640, 479, got.data());
  EXPECT_EQ(full, got);
  WriteRow(640, 480, full.data());   // beyond the last line: nothing, not a wrap to line 0
  ReadRow(640, 0, got.data());
  EXPECT_EQ(std::vector<uint8_t>(640, 0), got);
}

TEST(Pixels, PutPixelClipsAndGetPixelReadsWhatWasPut) {
  ShowMode(0x103, 800, 600);
  PutPixel(799, 599, 0x42);
  EXPECT_EQ(0x42, GetPixel(799, 599));
  EXPECT_EQ(0x42, VideoByte(599u * 800 + 799));
  PutPixel(800, 10, 0x55);   // x = ModeWidth
  PutPixel(10, -1, 0x55);
  PutPixel(-1, 10, 0x55);
  EXPECT_EQ(0, GetPixel(0, 11));    // where x = 800 would have gone
  EXPECT_EQ(0, GetPixel(799, 9));   // where x = -1 would have gone
}

// Single pixels in the 16-colour modes go through the planes: the byte's other seven pixels keep
// their colours, GetPixel puts the four planes together, and a row drawn afterwards is whole.
TEST(Pixels, PlanarPixelsLeaveTheirNeighboursAlone) {
  for (uint16_t mode : {0x10, 0x12}) {
    SCOPED_TRACE(mode);
    ShowMode(mode, 640, 350);
    std::vector<uint8_t> row = Pattern(640, 9), got(640);
    for (uint8_t& p : row) p &= 0x0F;
    WriteRow(640, 20, row.data());
    PutPixel(83, 20, 0x0A);
    PutPixel(84, 20, 0x15);   // bits above the fourth are not drawn
    ReadRow(640, 20, got.data());
    std::vector<uint8_t> want = row;
    want[83] = 0x0A;
    want[84] = 0x05;
    EXPECT_EQ(want, got);
    EXPECT_EQ(0x0A, GetPixel(83, 20));
    EXPECT_EQ(row[82], GetPixel(82, 20));
    WriteRow(640, 21, row.data());
    ReadRow(640, 21, got.data());
    EXPECT_EQ(row, got) << "the bit mask or map mask was left narrowed";
  }
}

// What the prompt does on a picture: keep the pixels under it, draw, put them back.
TEST(Pixels, SavedAndRestoredAreaLeavesThePlanarPictureAsItWas) {
  ShowMode(0x12, 640, 480);
  std::vector<std::vector<uint8_t>> before;
  for (int16_t y = 0; y < 16; ++y) {
    std::vector<uint8_t> row = Pattern(640, y);
    WriteRow(640, y, row.data());
    std::vector<uint8_t> got(640);
    ReadRow(640, y, got.data());
    before.push_back(got);
  }
  std::vector<uint8_t> saved;
  for (int16_t y = 2; y < 14; ++y)
    for (int16_t x = 3; x < 203; ++x) saved.push_back(GetPixel(x, y));
  for (int16_t y = 2; y < 14; ++y)
    for (int16_t x = 3; x < 203; ++x) PutPixel(x, y, uint8_t((x + y) & 1 ? 15 : 0));
  size_t i = 0;
  for (int16_t y = 2; y < 14; ++y)
    for (int16_t x = 3; x < 203; ++x) PutPixel(x, y, saved[i++]);
  for (int16_t y = 0; y < 16; ++y) {
    SCOPED_TRACE(y);
    std::vector<uint8_t> got(640);
    ReadRow(640, y, got.data());
    EXPECT_EQ(before[size_t(y)], got);
  }
}

}   // namespace
