// The palette: DAC and palette register preparation, the background choice, loading with the
// darkest and brightest entries, and the screen's colours when a picture is prepared again or
// moved between a 256- and a 16-colour mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/settings.h"
#include "display/chipset.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "gif/reader.h"
#include "pc/pc.h"
#include "pc/screen.h"
#include "pc/video/vga.h"
#include "shell/startup.h"

namespace {

struct Colour {
  uint8_t R, G, B;
};

class PaletteTest : public testing::Test {
 protected:
  void SetUp() override {
    PcReset(PcConfig{});
    ResetProgram();
    SetUpDisplay();
    Settings.AutoMode = 0;
  }
  // A picture as the reader leaves it: its colour table after whatever earlier files left.
  static void Picture(const char* name, const std::vector<Colour>& colours, int16_t background, uint16_t width = 64,
                      uint16_t height = 8) {
    std::strncpy(CurrentInfo.Name, name, sizeof CurrentInfo.Name - 1);
    CurrentInfo.FileSize = int32_t(1000 + colours.size());
    CurrentInfo.ScreenWidth = width;
    CurrentInfo.ScreenHeight = height;
    for (size_t i = 0; i < colours.size(); ++i) {
      CurrentInfo.Palette[0][i] = colours[i].R;
      CurrentInfo.Palette[1][i] = colours[i].G;
      CurrentInfo.Palette[2][i] = colours[i].B;
    }
    CurrentInfo.ColourCount = int16_t(colours.size());
    CurrentInfo.Background = background;
  }
  // PreparePalette as the reader calls it: from the file's values.
  static void PrepareWhileReading(uint16_t mode) {
    VideoState.ModeNumber = mode;
    PreparePalette(PaletteStart::File);
  }
  static void Expect(const Colour& want, int16_t entry) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(want.R, PaletteState.Dac[entry][0]);
    EXPECT_EQ(want.G, PaletteState.Dac[entry][1]);
    EXPECT_EQ(want.B, PaletteState.Dac[entry][2]);
  }
};

TEST_F(PaletteTest, DacComponentsAreTheTopSixBits) {
  Picture("A.GIF", {{255, 130, 3}, {0, 64, 252}}, 0);
  PrepareWhileReading(0x101);
  EXPECT_EQ(2, PaletteState.DacCount);
  Expect({63, 32, 0}, 0);
  Expect({0, 16, 63}, 1);
  EXPECT_EQ(0, CurrentInfo.Background);
  EXPECT_EQ(2, CurrentInfo.ColourCount);
}

TEST_F(PaletteTest, PaletteRegisterCodesForSixteenColours) {
  std::vector<Colour> colours(20, Colour{255, 255, 255});
  colours[0] = {255, 128, 64};
  colours[1] = {63, 63, 63};
  colours[2] = {192, 192, 192};
  colours[3] = {64, 0, 0};
  colours[4] = {0, 0, 191};
  Picture("B.GIF", colours, 5);
  PaletteState.EgaRegisters[16] = 0x3F;
  PrepareWhileReading(0x12);
  const uint8_t want[] = {0x2E, 0x00, 0x3F, 0x20, 0x01};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(want[i], PaletteState.EgaRegisters[i]) << i;
  EXPECT_EQ(0x3F, PaletteState.EgaRegisters[15]);
  EXPECT_EQ(0, PaletteState.EgaRegisters[16]);
  EXPECT_EQ(0, CurrentInfo.Background);   // nothing is exchanged in 16 colours
  EXPECT_EQ(20, CurrentInfo.ColourCount);
}

TEST_F(PaletteTest, BackgroundChoice) {
  const Colour grey{40, 40, 40}, red{200, 0, 0}, white{255, 255, 255}, blue{0, 0, 160};
  struct Case {
    const char* Name;
    uint16_t Darkest, Given;
    int16_t Index;
    int Colours;   // table size: the four colours above, then mid grey up to this count
    int16_t FileBackground;
    int16_t Background, Count;
    Colour Entry0;
  } cases[] = {
      {"file background", 0, 0, 0, 4, 3, 3, 4, {0, 0, 40}},
      {"background 0 exchanges nothing", 0, 0, 0, 4, 0, 0, 4, {50, 0, 0}},
      {"darkest of a small table gets a black entry", 1, 0, 0, 4, 1, 4, 8, {0, 0, 0}},
      {"darkest of a large table moves to 0", 1, 0, 0, 128, 3, 1, 128, {10, 10, 10}},
      {"given index", 0, 1, 2, 4, 3, 2, 4, {63, 63, 63}},
      {"given index beyond the table uses the file's", 0, 1, 300, 256, 3, 3, 256, {0, 0, 40}},
      {"negative index uses the file's", 0, 1, -2, 4, 3, 3, 4, {0, 0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    std::vector<Colour> colours = {red, blue, white, blue};
    colours[1] = {10 * 4, 10 * 4, 10 * 4};   // index 1: the darkest, dark grey
    colours.resize(size_t(c.Colours), grey);
    colours[3] = blue;
    Settings.DarkestBackground = c.Darkest;
    Settings.BackgroundGiven = c.Given;
    Settings.BackgroundIndex = c.Index;
    Picture("C.GIF", colours, c.FileBackground);
    PrepareWhileReading(0x101);
    EXPECT_EQ(c.Background, CurrentInfo.Background);
    EXPECT_EQ(c.Count, CurrentInfo.ColourCount);
    Expect({uint8_t(c.Entry0.R), uint8_t(c.Entry0.G), uint8_t(c.Entry0.B)}, 0);
    if (c.Background != 0) Expect({50, 0, 0}, c.Background);   // the former entry 0 (red)
  }
}

TEST_F(PaletteTest, LoadFindsDarkestAndBrightestAndLoadsTheCard) {
  Picture("D.GIF", {{100, 100, 100}, {252, 252, 252}, {4, 4, 4}, {252, 252, 252}, {4, 4, 4}}, 0);
  PrepareWhileReading(0x101);
  SetModeForPicture();
  LoadPalette();
  EXPECT_EQ(2, PaletteState.Darkest);
  EXPECT_EQ(1, PaletteState.Brightest);
  for (int i = 0; i < 5; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(PaletteState.Dac[i][c], Vga.Dac[i][c]) << i;

  Picture("E.GIF", {{0, 0, 0}, {0, 0, 0}}, 0);
  PrepareWhileReading(0x101);
  LoadPalette();
  EXPECT_EQ(0, PaletteState.Darkest);
  EXPECT_EQ(1, PaletteState.Brightest) << "an all-black palette keeps the brightest entry";
}

TEST_F(PaletteTest, ModeOutsideTheTablePreparesAndLoadsNothing) {
  Picture("F.GIF", {{255, 255, 255}}, 0);
  PrepareWhileReading(0x100);   // this card has no 100h
  EXPECT_EQ(0, PaletteState.DacCount);
  EXPECT_EQ(0, PaletteState.Dac[0][0]);
  uint8_t before[256][3];
  std::memcpy(before, Vga.Dac, sizeof before);
  LoadPalette();
  EXPECT_EQ(0, std::memcmp(before, Vga.Dac, sizeof before)) << "no DAC entry loaded";
}

TEST_F(PaletteTest, PreparationFollowsTheModeChoiceUnderAutoMode) {
  Picture("G.GIF", {{255, 255, 255}, {0, 0, 0}}, 1, 640, 480);
  VideoState.ModeNumber = 0x12;
  Settings.AutoMode = 1;
  PreparePalette(PaletteStart::File);   // chooses 101h: 256 colours
  EXPECT_EQ(2, PaletteState.DacCount);
  EXPECT_EQ(1, CurrentInfo.Background);
  Expect({0, 0, 0}, 0);
}

// The screen as pixels of the picture area: what the monitor shows for each picture pixel.
std::vector<uint8_t> PictureArea(uint16_t width, uint16_t height) {
  ScreenImage image;
  RenderScreen(image);
  std::vector<uint8_t> area;
  int x0 = VideoState.OffsetX, y0 = VideoState.OffsetY;
  if (VideoState.ModeNumber == 0x10 || VideoState.ModeNumber == 0x12) x0 = y0 = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) area.push_back(image.Rgb[size_t(((y0 + y) * image.Width + x0 + x) * 3 + c)]);
  return area;
}

// The picture's rows as the decoder gives them.
std::vector<std::vector<uint8_t>> Rows(uint16_t width, uint16_t height, int colours) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x) row.push_back(uint8_t((x / 4 + y) % colours));
    rows.push_back(row);
  }
  return rows;
}

// What the row sink does with rows when the 256-colour path prepared the palette.
void Exchange(std::vector<std::vector<uint8_t>>& rows) {
  uint8_t b = uint8_t(CurrentInfo.Background);
  if (PaletteState.PreparedColours != 256 || b == 0) return;
  for (auto& row : rows)
    for (uint8_t& p : row) p = p == 0 ? b : p == b ? 0 : p;
}

// Sets the mode, loads the palette and draws the rows, as a redisplay does.
void Show(uint16_t mode, const std::vector<std::vector<uint8_t>>& rows) {
  VideoState.ModeNumber = mode;
  SetModeForPicture();
  ComputeCentring();
  LoadPalette();
  for (size_t y = 0; y < rows.size(); ++y) WriteRow(int16_t(rows[y].size()), int16_t(y), rows[y].data());
}

// The screen read back, as the capture does.
std::vector<std::vector<uint8_t>> ReadScreen(uint16_t width, uint16_t height) {
  std::vector<std::vector<uint8_t>> rows;
  for (int16_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row(640 > width ? 640 : width);
    ReadRow(int16_t(width), y, row.data());
    row.resize(width);
    rows.push_back(row);
  }
  return rows;
}

// Another picture read ahead into the store meanwhile, with a palette of its own.
void ReadAhead() {
  ImageInfo shown = CurrentInfo;
  std::strcpy(CurrentInfo.Name, "NEXT.GIF");
  for (int i = 0; i < 256; ++i) CurrentInfo.Palette[0][i] = CurrentInfo.Palette[1][i] = uint8_t(255 - i);
  CurrentInfo.ColourCount = 32;
  CurrentInfo.Background = 9;
  PreparePalette(PaletteStart::File);
  SavedInfo = shown;   // the reader keeps the shown picture's information
}

// The capture: the shown picture's information back, its palette prepared again.
void Capture() {
  CurrentInfo = SavedInfo;
  CurrentInfo.Interlaced = 0;
  PreparePalette(PaletteStart::Kept);
}

TEST_F(PaletteTest, PreparingTheShownPictureAgainGivesTheScreenItsOwnPalette) {
  const uint16_t w = 64, h = 8;
  // A four-colour picture after a file whose larger table left entries 4-7 behind, one of them black.
  std::vector<Colour> colours = {{200, 0, 0},  {0, 200, 0}, {40, 40, 40}, {0, 0, 200},
                                 {90, 90, 90}, {0, 0, 0},   {30, 30, 30}, {250, 0, 250}};
  Picture("FOUR.GIF", colours, 1, w, h);
  CurrentInfo.ColourCount = 4;
  Settings.DarkestBackground = 1;
  PrepareWhileReading(0x101);
  ASSERT_EQ(8, CurrentInfo.ColourCount);
  ASSERT_EQ(4, CurrentInfo.Background);
  auto rows = Rows(w, h, 4);
  Exchange(rows);
  Show(0x101, rows);
  std::vector<uint8_t> shown = PictureArea(w, h);
  uint8_t border[3] = {Vga.Dac[0][0], Vga.Dac[0][1], Vga.Dac[0][2]};

  ReadAhead();
  auto captured = ReadScreen(w, h);
  Capture();
  EXPECT_EQ(8, CurrentInfo.ColourCount);
  EXPECT_EQ(4, CurrentInfo.Background);
  Show(0x101, captured);
  EXPECT_EQ(shown, PictureArea(w, h));
  EXPECT_EQ(0, border[0] | border[1] | border[2]);
  EXPECT_EQ(0, Vga.Dac[0][0] | Vga.Dac[0][1] | Vga.Dac[0][2]) << "the background is no longer black";
}

TEST_F(PaletteTest, PictureMovedBetweenSixteenAndTwoHundredFiftySixColoursKeepsItsColours) {
  const uint16_t w = 64, h = 8;
  std::vector<Colour> colours = {{255, 0, 0},   {0, 255, 0},     {0, 0, 255},     {255, 255, 0},
                                 {0, 255, 255}, {255, 255, 255}, {128, 128, 128}, {0, 0, 0}};
  struct Case {
    uint16_t From, To;
  } cases[] = {{0x101, 0x12}, {0x12, 0x101}, {0x13, 0x10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.From << " to " << c.To);
    // The picture read straight into the target mode: how it must look there.
    SetUp();
    Picture("MOVE.GIF", colours, 5, w, h);
    PrepareWhileReading(c.To);
    auto direct = Rows(w, h, 8);
    Exchange(direct);
    Show(c.To, direct);
    std::vector<uint8_t> want = PictureArea(w, h);

    // The same picture shown first in the other mode, captured and redisplayed.
    SetUp();
    Picture("MOVE.GIF", colours, 5, w, h);
    PrepareWhileReading(c.From);
    auto rows = Rows(w, h, 8);
    Exchange(rows);
    Show(c.From, rows);
    ReadAhead();
    auto captured = ReadScreen(w, h);
    Capture();
    Show(c.To, captured);
    EXPECT_EQ(want, PictureArea(w, h));
  }
}

}   // namespace
