// What the monitor shows: text screens through the console font and the attribute colours,
// graphics modes through the DAC and the palette registers, the cursor, and blanking.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "pc/video/fonts.h"

namespace {

// Writes cells, pixels and palette entries as a program would, renders the screen and checks
// single pixels or text rows. PutCell stores the character at an even offset of the B800h window
// and its attribute right after it, so it needs a text mode and that mode's column count, or the
// cell lands elsewhere. Each Render call returns a new image, so a change shows only in one
// rendered after it. Palette changes made with SetDac belong after SetMode, because a mode set
// loads the default colours again.
void PutCell(int row, int column, uint8_t code, uint8_t attribute, int columns = 80) {
  uint16_t at = uint16_t((row * columns + column) * 2);
  FarWrite8(0xB800, at, code);
  FarWrite8(0xB800, uint16_t(at + 1), attribute);
}

// Loads one entry through the BIOS block call 1012h, with the first entry in BX and the count in
// CX. Components are six bits wide, 0 to 63.
void SetDac(uint8_t entry, uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t rgb[3] = {r, g, b};
  Regs regs;
  regs.AX = 0x1012;
  regs.BX = entry;
  regs.CX = 1;
  Int10Block(regs, rgb);
}

ScreenImage Render() {
  ScreenImage image;
  RenderScreen(image);
  return image;
}

TEST(TextScreen, RenderTextGivesTheCellsOfEveryTextMode) {
  struct Case {
    uint8_t Mode;
    size_t Columns, Rows;
  };
  for (const Case& c : {Case{0x03, 80, 25}, Case{0x1C, 132, 25}, Case{0x1D, 132, 44}}) {
    SCOPED_TRACE(int(c.Mode));
    PowerOn(CardKind::Et4000);
    SetMode(c.Mode);
    // The escape ends at 't', which is no hex digit, so this is eight characters with code 01h in
    // the middle. Starting ten columns before the right edge leaves two blank cells after them.
    const char* word = "Hi\x01there";
    int column = int(c.Columns) - 10;
    for (int i = 0; word[i]; ++i) PutCell(int(c.Rows) - 1, column + i, uint8_t(word[i]), 0x07, int(c.Columns));
    PutCell(0, 0, 0x00, 0x07, int(c.Columns));
    std::vector<std::string> rows;
    ASSERT_TRUE(RenderText(rows));
    ASSERT_EQ(rows.size(), c.Rows);
    EXPECT_EQ(rows[0].size(), c.Columns);
    EXPECT_EQ(rows[0][0], ' ');   // code 0 shows as a space
    EXPECT_EQ(rows.back().substr(size_t(column), 10), "Hi\x01there  ");
  }
}

TEST(TextScreen, RenderTextIsFalseInGraphicsModes) {
  PowerOn(CardKind::Et4000);
  SetMode(0x12);
  std::vector<std::string> rows{"old"};
  EXPECT_FALSE(RenderText(rows));
}

// A cell in yellow on blue: the glyph's set bits in the foreground, the rest in the background.
TEST(TextScreen, CellsAreDrawnThroughTheFontInTheirAttributeColours) {
  PowerOn(CardKind::Vga);
  PutCell(2, 3, 'A', 0x1E);
  ScreenImage image = Render();
  ASSERT_EQ(image.Width, 640);
  // Attribute 1Eh has the background, 1, in its high digit and the foreground, Eh, in its low one.
  const Rgb yellow{255, 255, 85}, blue{0, 0, 170}, black{0, 0, 0};
  int set = 0, clear = 0;
  for (int line = 0; line < 16; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      // Sixteen bytes a character, top line first, with bit 7 leftmost. The cell at row 2, column
      // 3 starts at pixel (24, 32).
      bool on = Font8x16['A' * 16 + line] >> (7 - bit) & 1;
      EXPECT_EQ(PixelAt(image, 3 * 8 + bit, 2 * 16 + line), on ? yellow : blue);
      (on ? set : clear)++;
    }
  }
  // Guards against a blank or solid glyph, which would pass the loop without showing both colours.
  EXPECT_GT(set, 10);
  EXPECT_GT(clear, 10);
  EXPECT_EQ(PixelAt(image, 4 * 8, 2 * 16 + 5), black);   // the next cell is a blank 07h cell
}

TEST(TextScreen, CursorShowsWhereTheBiosPutItUnlessHidden) {
  PowerOn(CardKind::Vga);
  // A space with a white foreground: the glyph draws nothing, so a white pixel in this cell can
  // only be the cursor.
  PutCell(4, 9, ' ', 0x0F);
  Regs regs;
  regs.AX = 0x0200;
  regs.DX = 0x0409;
  Int10(regs);
  ScreenImage image = Render();
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  EXPECT_EQ(PixelAt(image, 9 * 8 + 3, 4 * 16 + 15), white);   // underline at the cell's bottom
  EXPECT_EQ(PixelAt(image, 9 * 8 + 3, 4 * 16 + 2), black);
  for (uint16_t hidden : {0x2000, 0x2607}) {
    SCOPED_TRACE(hidden);
    regs = Regs{};
    regs.AX = 0x0100;
    regs.CX = hidden;
    Int10(regs);
    image = Render();
    for (int line = 0; line < 16; ++line)
      for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(PixelAt(image, 9 * 8 + bit, 4 * 16 + line), black);
  }
}

TEST(Screen, ClockingModeBit5BlanksTheScreen) {
  PowerOn(CardKind::Et4000);
  SetMode(0x13);
  FarWrite8(0xA000, 0, 15);
  // Kept so that only bit 5 changes and the register can be put back.
  uint8_t clocking = ReadIndexed(0x3C4, 0x01);
  WriteIndexed(0x3C4, 0x01, clocking | 0x20);
  ScreenImage image = Render();
  EXPECT_EQ(image.Width, 320);
  EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{0, 0, 0}));
  WriteIndexed(0x3C4, 0x01, clocking);
  // The pixel returns without being written again, so blanking leaves video memory and the palette
  // alone.
  EXPECT_EQ(PixelAt(Render(), 0, 0), (Rgb{255, 255, 255}));
}

TEST(Screen, DacComponentsWidenToEightBits) {
  struct Case {
    uint8_t Dac;
    uint8_t Shown;
  };
  // The expected values are v * 4 + v / 16, which stretches 0-63 over the full 0-255: 21 gives 84
  // + 1 = 85 and 63 gives 252 + 3 = 255.
  const Case cases[] = {{0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
  PowerOn(CardKind::Ati);
  SetMode(0x13);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Dac));
    SetDac(7, c.Dac, 63, 0);
    FarWrite8(0xA000, 0, 7);
    EXPECT_EQ(PixelAt(Render(), 0, 0), (Rgb{c.Shown, 255, 0}));
  }
}

// In the 16-colour modes a pixel goes through its palette register to the EGA colour set.
TEST(Screen, PaletteRegisterCodesShowTheEgaColourTheyName) {
  struct Case {
    uint8_t Code;
    Rgb Shown;
  };
  // Bits 0 to 2 of a code add 170 to blue, green and red, bits 3 to 5 add 85 to the same three.
  // 2Eh has bits 1, 2, 3 and 5: red 170 + 85, green 170, blue 85.
  const Case cases[] = {
      {0x2E, {255, 170, 85}}, {0x00, {0, 0, 0}},       {0x3F, {255, 255, 255}},
      {0x14, {170, 85, 0}},   {0x07, {170, 170, 170}}, {0x38, {85, 85, 85}},
  };
  for (uint8_t mode : {0x12, 0x10}) {
    PowerOn(CardKind::Et4000);
    SetMode(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " code " << std::hex << int(c.Code));
      uint8_t registers[17] = {};
      registers[3] = c.Code;
      Regs regs;
      regs.AX = 0x1002;
      Int10Block(regs, registers);
      WriteIndexed(0x3C4, 0x02, 0x03);   // colour 3: planes 0 and 1
      // A row is 80 bytes, so byte 2 of row 100 holds pixels 16 to 23 and 80h sets the first.
      // Pixel 17 stays colour 0, whose register is 0 and shows black.
      FarWrite8(0xA000, 80 * 100 + 2, 0x80);
      ScreenImage image = Render();
      EXPECT_EQ(PixelAt(image, 16, 100), c.Shown);
      EXPECT_EQ(PixelAt(image, 17, 100), (Rgb{0, 0, 0}));
    }
  }
}

TEST(Screen, ModeSetLoadsTheDefaultPalettes) {
  struct Case {
    uint8_t Mode;
    uint8_t Colour;
    Rgb Shown;
  };
  const Case cases[] = {
      {0x12, 6, {170, 85, 0}},     {0x12, 14, {255, 255, 85}},  {0x12, 9, {85, 85, 255}}, {0x13, 1, {0, 0, 170}},
      {0x13, 15, {255, 255, 255}}, {0x13, 31, {255, 255, 255}}, {0x13, 32, {0, 0, 255}},  {0x13, 40, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << std::hex << int(c.Mode) << " colour " << std::dec << int(c.Colour));
    PowerOn(CardKind::Et4000);
    // Spoils the entry beforehand. In mode 13h the pixel value picks this very entry, so the case
    // passes only if the mode set loads it again.
    SetDac(c.Colour, 1, 2, 3);
    SetMode(c.Mode);
    if (c.Mode == 0x13) {
      FarWrite8(0xA000, 0, c.Colour);
    } else {
      // The colour serves as the map mask: each of its set bits lets the 80h into one plane. The
      // other planes must still be 0 from the mode set.
      WriteIndexed(0x3C4, 0x02, c.Colour);
      FarWrite8(0xA000, 0, 0x80);
    }
    EXPECT_EQ(PixelAt(Render(), 0, 0), c.Shown);
  }
}

}   // namespace
