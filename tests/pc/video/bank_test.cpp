// Bank registers: after selecting bank b with the register writes of each chipset's bank routine,
// the A000h window shows video memory from b x 64 KB on, for writes and for reads.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "pc/video/vga.h"

namespace {

void ReadModifyWriteMisc(uint8_t bit5) { PortOut8(0x3C2, uint8_t((PortIn8(0x3CC) & ~0x20) | (bit5 ? 0x20 : 0))); }

void Et3000Bank(int b) { PortOut8(0x3CD, uint8_t(0x40 | (b & 7) << 3 | (b & 7))); }

void Et4000Bank(int b) {
  PortOut8(0x3BF, 0x03);
  PortOut8(0x3D8, 0xA0);
  PortOut8(0x3CD, uint8_t((b & 0x0F) << 4 | (b & 0x0F)));
}

void TridentBank(int b) {
  WriteIndexed(0x3CE, 0x06, ReadIndexed(0x3CE, 0x06) | 0x04);
  ReadIndexed(0x3C4, 0x0B);
  WriteIndexed(0x3C4, 0x0E, uint8_t(b ^ 0x02));
}

void Video7Bank(int b) {
  WriteIndexed(0x3C4, 0x06, 0xEA);
  WriteIndexed(0x3C4, 0xF9, uint8_t(b & 1));
  uint8_t f6 = ReadIndexed(0x3C4, 0xF6);
  WriteIndexed(0x3C4, 0xF6, uint8_t((f6 & 0xF0) | (b & 0x0C) | (b & 0x0C) >> 2));
  ReadModifyWriteMisc(b & 2);
}

void ParadiseBank(int b) {
  WriteIndexed(0x3CE, 0x0F, 0x05);
  WriteIndexed(0x3CE, 0x09, uint8_t(b << 4));
}

void ChipsBank(int b) {
  PortOut16(0x46E8, 0x001E);
  PortOut16(0x103, 0x0080);
  PortOut16(0x46E8, 0x000E);
  WriteIndexed(0x3D6, 0x10, uint8_t(b << 2));
}

void AtiBank(int b) {
  uint8_t old = ReadIndexed(0x1CE, 0xB2);
  WriteIndexed(0x1CE, 0xB2, uint8_t((old & 0xE1) | b << 1));
}

void EverexBank(int b) {
  uint8_t sr08 = ReadIndexed(0x3C4, 0x08);
  WriteIndexed(0x3C4, 0x08, uint8_t((sr08 & 0x7F) | (b & 1) << 7));
  ReadModifyWriteMisc(!(b & 2));
}

void AheadABank(int b) {
  WriteIndexed(0x3CE, 0x0F, 0x20);
  ReadModifyWriteMisc(b & 1);
  uint8_t gr00 = ReadIndexed(0x3CE, 0x00);
  WriteIndexed(0x3CE, 0x00, uint8_t((gr00 & 0xF8) | b >> 1));
}

void AheadBBank(int b) {
  WriteIndexed(0x3CE, 0x0F, 0x20);
  WriteIndexed(0x3CE, 0x0D, uint8_t(b << 4 | b));
}

void OakBank(int b) { PortOut8(0x3DF, uint8_t((b & 0x0F) << 4 | (b & 0x0F))); }

struct Case {
  CardKind Card;
  void (*Select)(int bank);
  int LastBank;   // the highest bank the routine's register reaches in 1 MB
};

const Case Cases[] = {
    {CardKind::Et3000, Et3000Bank, 7},    {CardKind::Et4000, Et4000Bank, 15},
    {CardKind::Trident, TridentBank, 15}, {CardKind::EverexTrident, TridentBank, 15},
    {CardKind::Video7, Video7Bank, 15},   {CardKind::Paradise, ParadiseBank, 7},
    {CardKind::Chips, ChipsBank, 15},     {CardKind::Ati, AtiBank, 15},
    {CardKind::Everex, EverexBank, 3},    {CardKind::AheadA, AheadABank, 15},
    {CardKind::AheadB, AheadBBank, 15},   {CardKind::Oak, OakBank, 15},
};

TEST(BankRegisters, EveryBankShowsItsOwn64KilobytesThroughTheWindow) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(CardName(c.Card));
    PowerOn(c.Card);
    SetMode(0x13);
    for (int bank = 0; bank <= c.LastBank; ++bank) {
      SCOPED_TRACE(bank);
      uint16_t offset = uint16_t(0x1230 + bank * 0x111);
      uint8_t value = uint8_t(0xA0 + bank);
      c.Select(bank);
      FarWrite8(0xA000, offset, value);
      EXPECT_EQ(Vga.Vram[uint32_t(bank) * 0x10000 + offset], value);
      EXPECT_EQ(FarRead8(0xA000, offset), value);
      if (bank == 0) continue;
      c.Select(0);
      EXPECT_EQ(FarRead8(0xA000, offset), 0x00);   // bank 0 was never written there
    }
  }
}

// Block copies through the window go to the selected bank too; the program writes whole rows so.
TEST(BankRegisters, BlockCopiesFollowTheSelectedBank) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(CardName(c.Card));
    PowerOn(c.Card);
    SetMode(0x13);
    const uint8_t row[4] = {1, 2, 3, 4};
    c.Select(3);
    FarWriteBlock(0xA000, 0xFFFC, row, 4);
    EXPECT_EQ(0, memcmp(&Vga.Vram[3 * 0x10000 + 0xFFFC], row, 4));
    uint8_t back[4] = {};
    FarReadBlock(back, 0xA000, 0xFFFC, 4);
    EXPECT_EQ(0, memcmp(back, row, 4));
  }
}

// A mode set puts every model back on bank 0.
TEST(BankRegisters, ModeSetSelectsBankZero) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(CardName(c.Card));
    PowerOn(c.Card);
    SetMode(0x13);
    c.Select(2);
    SetMode(0x13);
    FarWrite8(0xA000, 0x0010, 0x77);
    EXPECT_EQ(Vga.Vram[0x0010], 0x77);
  }
}

// The Paradise offset register moves the text window in 4 KB steps; the detection relies on it.
TEST(BankRegisters, ParadiseOffsetMovesTheTextWindow) {
  PowerOn(CardKind::Paradise);
  WriteIndexed(0x3CE, 0x0F, 0x05);
  WriteIndexed(0x3CE, 0x09, 0x01);
  FarWrite8(0xB800, 0x0000, 0x5A);
  EXPECT_EQ(Vga.Vram[0x1000], 0x5A);
  WriteIndexed(0x3CE, 0x09, 0x00);
  EXPECT_NE(FarRead8(0xB800, 0x0000), 0x5A);
}

// Bank writes while the detection's index 0Dh is still selected change nothing on the Oak model.
TEST(BankRegisters, OakBankWritesReachTheSegmentRegisterOnlyAfterAModeSet) {
  PowerOn(CardKind::Oak);
  PortOut8(0x3DE, 0x0D);
  OakBank(5);
  EXPECT_EQ(PortIn8(0x3DF), 0x80 | 0x40);   // still the memory register of a 1 MB card
  SetMode(0x13);
  OakBank(5);
  FarWrite8(0xA000, 0x0002, 0x99);
  EXPECT_EQ(Vga.Vram[5 * 0x10000 + 2], 0x99);
}

}   // namespace
