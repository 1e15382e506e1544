// The A000h window's three layouts: planar with the latches and write modes, linear 13h, and the
// banked 256-colour modes; single bytes and block copies alike.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "pc/video/vga.h"

namespace {

// Sends bytes in through the A000h window and checks where they land, by looking straight into
// Vga.Vram, by reading back through the window or by rendering. In planar modes one window offset
// covers four neighbouring bytes of video memory, one for each plane, so Plane finds plane 2 of
// offset 100h at 402h. The tests program the card's registers after SetMode, because a mode set
// puts the write state back to its defaults; one test checks just that.
uint8_t Plane(uint32_t offset, int plane) { return Vga.Vram[offset * 4 + plane]; }

// Gives each plane its own byte by opening one plane at a time in the map mask, then opens all
// four again. It relies on the plain write state that a mode set leaves, so it must run before
// other write registers are changed.
void FillPlanes(uint16_t offset, const uint8_t (&bytes)[4]) {
  for (int plane = 0; plane < 4; ++plane) {
    WriteIndexed(0x3C4, 0x02, uint8_t(1 << plane));
    FarWrite8(0xA000, offset, bytes[plane]);
  }
  WriteIndexed(0x3C4, 0x02, 0x0F);
}

TEST(PlanarWindow, MapMaskChoosesThePlanesAndReadMapSelectReadsEachBack) {
  PowerOn(CardKind::Et4000);
  SetMode(0x12);
  // The map mask has one bit for each plane, so 05h opens planes 0 and 2, while read map select
  // below takes a plane number.
  WriteIndexed(0x3C4, 0x02, 0x05);
  FarWrite8(0xA000, 0x0100, 0xC3);
  const uint8_t expected[4] = {0xC3, 0x00, 0xC3, 0x00};
  for (int plane = 0; plane < 4; ++plane) {
    SCOPED_TRACE(plane);
    EXPECT_EQ(Plane(0x0100, plane), expected[plane]);
    WriteIndexed(0x3CE, 0x04, uint8_t(plane));
    EXPECT_EQ(FarRead8(0xA000, 0x0100), expected[plane]);
  }
}

// Write mode 0 after a read has loaded the latches: what each plane holds afterwards.
TEST(PlanarWindow, WriteModeZeroCombinesDataLatchesAndBitMask) {
  // The write rotates the CPU byte, puts set/reset in its place on enabled planes, combines it
  // with the latches, takes bits outside the bit mask from the latches and stores the result in
  // the mapped planes. With mask 18h and data FFh, plane 0 goes from F0h to E0h | 18h = F8h.
  struct Case {
    const char* Name;
    uint8_t EnableSetReset, SetReset, Rotate, BitMask, MapMask, Cpu;
    uint8_t Planes[4];
  };
  // Every case starts from planes 0-3 holding F0h, 0Fh, AAh, 55h.
  const Case cases[] = {
      {"plain write", 0x00, 0x00, 0x00, 0xFF, 0x0F, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
      {"bit mask keeps the latched bits", 0x00, 0x00, 0x00, 0x18, 0x0F, 0xFF, {0xF8, 0x1F, 0xBA, 0x5D}},
      {"single pixel through map and bit mask", 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, {0xF1, 0x0F, 0xAB, 0x55}},
      {"set/reset replaces the data", 0x0F, 0x05, 0x00, 0x01, 0x0F, 0x00, {0xF1, 0x0E, 0xAB, 0x54}},
      {"set/reset on some planes", 0x03, 0x01, 0x00, 0xFF, 0x0F, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
      {"XOR with the latches", 0x00, 0x00, 0x18, 0xFF, 0x0F, 0xFF, {0x0F, 0xF0, 0x55, 0xAA}},
      {"AND with the latches", 0x00, 0x00, 0x08, 0xFF, 0x0F, 0x3C, {0x30, 0x0C, 0x28, 0x14}},
      {"rotate by one", 0x00, 0x00, 0x01, 0xFF, 0x0F, 0x03, {0x81, 0x81, 0x81, 0x81}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PowerOn(CardKind::Vga);
    SetMode(0x12);
    FillPlanes(0x0040, {0xF0, 0x0F, 0xAA, 0x55});
    FarRead8(0xA000, 0x0040);   // loads the latches
    // The write state is set only now, since it would have altered what FillPlanes stores.
    WriteIndexed(0x3CE, 0x01, c.EnableSetReset);
    WriteIndexed(0x3CE, 0x00, c.SetReset);
    // Bits 0 to 2 are the count of the rotation to the right, bits 3 and 4 the operation: 08h is
    // AND, 18h XOR. Rotating 03h by one gives 81h.
    WriteIndexed(0x3CE, 0x03, c.Rotate);
    WriteIndexed(0x3CE, 0x08, c.BitMask);
    WriteIndexed(0x3C4, 0x02, c.MapMask);
    FarWrite8(0xA000, 0x0040, c.Cpu);
    for (int plane = 0; plane < 4; ++plane) {
      SCOPED_TRACE(plane);
      EXPECT_EQ(Plane(0x0040, plane), c.Planes[plane]);
    }
  }
}

TEST(PlanarWindow, ModeSetLeavesWriteModeZeroWithAllBitMaskBits) {
  PowerOn(CardKind::Vga);
  WriteIndexed(0x3CE, 0x08, 0x0F);
  // Selects write mode 2, so that together with the narrowed bit mask there is something for the
  // mode set to undo.
  WriteIndexed(0x3CE, 0x05, 0x02);
  SetMode(0x10);
  EXPECT_EQ(ReadIndexed(0x3CE, 0x05) & 0x03, 0);
  EXPECT_EQ(ReadIndexed(0x3CE, 0x08), 0xFF);
  EXPECT_EQ(ReadIndexed(0x3C4, 0x02), 0x0F);
}

TEST(PlanarWindow, ReadModeOneComparesColours) {
  PowerOn(CardKind::Vga);
  SetMode(0x12);
  FillPlanes(0x0000, {0xF0, 0x0F, 0xFF, 0x00});
  // Bit 3 turns on read mode 1, where a read returns a 1 for each pixel whose colour matches.
  WriteIndexed(0x3CE, 0x05, 0x08);
  WriteIndexed(0x3CE, 0x02, 0x05);   // colour 5: planes 0 and 2 set, 1 and 3 clear
  // All four planes take part in the comparison. Only the upper four pixels have planes 0 and 2
  // set and 1 and 3 clear, hence F0h.
  WriteIndexed(0x3CE, 0x07, 0x0F);
  EXPECT_EQ(FarRead8(0xA000, 0x0000), 0xF0);
}

// A block write must land exactly as the same bytes written one by one, whatever the write state.
TEST(PlanarWindow, BlockWritesMatchByteWrites) {
  struct Case {
    const char* Name;
    uint8_t MapMask, BitMask, EnableSetReset;
  };
  const Case cases[] = {
      {"all planes", 0x0F, 0xFF, 0x00},
      {"one plane", 0x04, 0xFF, 0x00},
      {"bit mask", 0x0F, 0x3C, 0x00},
      {"set/reset", 0x0F, 0xFF, 0x05},
  };
  uint8_t row[80];
  // The factor is odd, so the 80 bytes all differ and a misplaced one shows.
  for (int i = 0; i < 80; ++i) row[i] = uint8_t(i * 37 + 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> planes[2];
    for (int pass = 0; pass < 2; ++pass) {
      // Both passes start from a new PC, so the way of writing is the only difference between
      // them.
      PowerOn(CardKind::Vga);
      SetMode(0x12);
      WriteIndexed(0x3C4, 0x02, c.MapMask);
      WriteIndexed(0x3CE, 0x08, c.BitMask);
      WriteIndexed(0x3CE, 0x01, c.EnableSetReset);
      // Matters only where set/reset is enabled: with 05h, planes 0 and 2 get FFh instead of the
      // row's data.
      WriteIndexed(0x3CE, 0x00, 0x0F);
      if (pass == 0) {
        FarWriteBlock(0xA000, 80 * 7, row, 80);
      } else {
        for (int i = 0; i < 80; ++i) FarWrite8(0xA000, uint16_t(80 * 7 + i), row[i]);
      }
      // Takes rows 0 to 7 with all planes, 2560 bytes, so a write that strays above row 7 is found
      // too.
      planes[pass].assign(Vga.Vram.begin(), Vga.Vram.begin() + 80 * 8 * 4);
    }
    EXPECT_EQ(planes[0], planes[1]);
  }
}

TEST(LinearWindow, Mode13hPixelIsAtRowTimes320PlusColumn) {
  PowerOn(CardKind::Et4000);
  SetMode(0x13);
  FarWrite8(0xA000, 57 * 320 + 100, 0x2A);
  EXPECT_EQ(Vga.Vram[57 * 320 + 100], 0x2A);
  ScreenImage image;
  RenderScreen(image);
  uint8_t dac[256][3];
  DefaultDac256(dac);
  // The expected colour is built from the default palette that the mode set loaded, widened to
  // eight bits.
  EXPECT_EQ(PixelAt(image, 100, 57), (Rgb{Widen(dac[0x2A][0]), Widen(dac[0x2A][1]), Widen(dac[0x2A][2])}));
  EXPECT_EQ(PixelAt(image, 101, 57), (Rgb{0, 0, 0}));
}

// Row 102 of 640 x 480 starts at 65280: its first 256 pixels are in bank 0, the rest in bank 1.
TEST(BankedWindow, RowCrossing64KilobytesLandsInTwoBanks) {
  PowerOn(CardKind::Et4000);
  SetMode(0x2E);
  uint8_t row[640];
  for (int i = 0; i < 640; ++i) row[i] = uint8_t(i < 256 ? 0x01 : 0x04);
  FarWriteBlock(0xA000, 65280, row, 256);
  // The low digit is the write bank and the high digit the read bank, so 11h moves both to bank 1.
  // The remaining 384 pixels then start at window offset 0.
  PortOut8(0x3CD, 0x11);
  FarWriteBlock(0xA000, 0, row + 256, 384);
  ScreenImage image;
  RenderScreen(image);
  ASSERT_EQ(image.Width, 640);
  for (int x : {0, 255, 256, 639}) {
    SCOPED_TRACE(x);
    Rgb expected = x < 256 ? Rgb{0, 0, 170} : Rgb{170, 0, 0};   // default colours 1 and 4
    EXPECT_EQ(PixelAt(image, x, 102), expected);
  }
  // The pixels just after and just before row 102 must still be blank, which catches a bank placed
  // wrongly at either end.
  EXPECT_EQ(PixelAt(image, 0, 103), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(image, 639, 101), (Rgb{0, 0, 0}));
}

TEST(BankedWindow, ReadAndWriteBanksAreSeparateOnTseng) {
  PowerOn(CardKind::Et4000);
  SetMode(0x2E);
  PortOut8(0x3CD, 0x02);   // write bank 2, read bank 0
  FarWrite8(0xA000, 0x0005, 0x66);
  // Bank 0 still holds the 0 from the mode set, so the byte did not go to the bank being read.
  EXPECT_EQ(FarRead8(0xA000, 0x0005), 0x00);
  PortOut8(0x3CD, 0x20);
  EXPECT_EQ(FarRead8(0xA000, 0x0005), 0x66);
}

// Graphics modes decode only the A000h window, text modes only B800h.
TEST(Windows, MemoryMapDecidesWhichWindowAnswers) {
  PowerOn(CardKind::Vga);
  FarWrite8(0xB800, 0x0000, 'X');
  EXPECT_EQ(FarRead8(0xB800, 0x0000), 'X');
  // FFh means that the window does not answer, while the 00h after the mode set is real, cleared
  // memory.
  EXPECT_EQ(FarRead8(0xA000, 0x0000), 0xFF);
  SetMode(0x13);
  EXPECT_EQ(FarRead8(0xB800, 0x0000), 0xFF);
  EXPECT_EQ(FarRead8(0xA000, 0x0000), 0x00);
}

TEST(Windows, RomIsReadOnly) {
  PowerOn(CardKind::Vga);
  uint8_t before = FarRead8(0xC000, 0x0040);
  // One more than the old value, wrapping from FFh to 0, differs from it in every case, so a write
  // that got through would show.
  FarWrite8(0xC000, 0x0040, uint8_t(before + 1));
  EXPECT_EQ(FarRead8(0xC000, 0x0040), before);
  // The bytes 55h, AAh that mark an adapter ROM, read as a low-byte-first word.
  EXPECT_EQ(FarRead16(0xC000, 0x0000), 0xAA55);
}

}   // namespace
