// The video BIOS: mode set and query, cursor, palette calls, font address, the chipset functions,
// the call count, and the screen at power-on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "card_fixture.h"
#include "pc/dos.h"
#include "pc/test_hooks.h"
#include "pc/video/vga.h"
#include "support/screen_compare.h"

namespace {

// Drives the video BIOS through Int10 with hand-filled registers and checks the registers it hands
// back, video memory, the rendered screen and the trace lines. ModeCase rows give a mode's number,
// its rendered size and the column count function 0Fh reports, and ExpectModeSet and ScreenMemory
// work from them. The tests share the global Vga state and CardTrace, so each scenario starts by
// rebuilding the PC. PowerOn does that and also empties the trace, while the last two tests call
// PcReset themselves because they need a command line.
struct ModeCase {
  uint8_t Mode;
  int Width, Height;
  uint8_t Columns;
};

// In graphics modes too, Columns is the width in cells of 8 pixels: 640 / 8 = 80, 320 / 8 = 40.
const ModeCase StandardModes[] = {
    {0x03, 640, 400, 80}, {0x1C, 1056, 400, 132}, {0x1D, 1056, 352, 132},
    {0x10, 640, 350, 80}, {0x12, 640, 480, 80},   {0x13, 320, 200, 40},
};

// Sets the mode and reads it back four ways: function 0Fh, CurrentBiosMode, the size of the
// rendered image and the last trace line. The PC must come from PowerOn, whose front end fills
// CardTrace.
void ExpectModeSet(const ModeCase& m) {
  SCOPED_TRACE(testing::Message() << "mode " << std::hex << int(m.Mode));
  SetMode(m.Mode);
  Regs regs;
  regs.AX = 0x0F00;
  // BH starts as 12h, so the 0 expected below has to come from the BIOS.
  regs.BX = 0x1234;
  Int10(regs);
  EXPECT_EQ(regs.AL(), m.Mode);
  EXPECT_EQ(regs.AH(), m.Columns);
  EXPECT_EQ(regs.BH(), 0);
  EXPECT_EQ(CurrentBiosMode(), m.Mode);
  ScreenImage image;
  RenderScreen(image);
  EXPECT_EQ(image.Width, m.Width);
  EXPECT_EQ(image.Height, m.Height);
  char line[16];
  std::snprintf(line, sizeof line, "mode %02Xh", m.Mode);
  // The assertion leaves the function here when nothing was traced, as back() on an empty vector
  // is undefined.
  ASSERT_FALSE(CardTrace.empty());
  EXPECT_EQ(CardTrace.back(), line);
}

TEST(VideoBios, EveryCardSetsTheStandardModes) {
  for (CardKind card : AllCards) {
    SCOPED_TRACE(CardName(card));
    PowerOn(card);
    for (const ModeCase& m : StandardModes) ExpectModeSet(m);
  }
}

TEST(VideoBios, Et4000AndAtiSetTheirOwnSuperVgaModes) {
  PowerOn(CardKind::Et4000);
  for (const ModeCase& m :
       {ModeCase{0x2E, 640, 480, 80}, ModeCase{0x30, 800, 600, 100}, ModeCase{0x38, 1024, 768, 128}})
    ExpectModeSet(m);
  // These mode numbers belong to one card each: the next test has the ATI refuse 2Eh and 38h.
  PowerOn(CardKind::Ati);
  for (const ModeCase& m : {ModeCase{0x61, 640, 400, 80}, ModeCase{0x62, 640, 480, 80}, ModeCase{0x63, 800, 600, 100}})
    ExpectModeSet(m);
}

TEST(VideoBios, ModesTheCardLacksChangeNothingAndAreNotTraced) {
  struct Case {
    CardKind Card;
    uint32_t VramKb;
    uint8_t Mode;
  };
  // A mode is lacking either because the card does not know its number or because memory is too
  // small: 1024 x 768 at one byte a pixel is 786432 bytes, more than 512 KB, and 800 x 600 is
  // 480000, more than 256 KB.
  const Case cases[] = {
      {CardKind::Et4000, 1024, 0x61},  {CardKind::Ati, 1024, 0x2E}, {CardKind::Ati, 1024, 0x38},
      {CardKind::Trident, 1024, 0x2E}, {CardKind::Vga, 1024, 0x62}, {CardKind::Et4000, 512, 0x38},
      {CardKind::Ati, 256, 0x63},      {CardKind::Vga, 1024, 0x7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CardName(c.Card) << " " << c.VramKb << " KB mode " << std::hex << int(c.Mode));
    PowerOn(c.Card, c.VramKb);
    // Goes into the text screen of the power-on mode 03h, where a mode set that took effect would
    // clear it.
    FarWrite8(0xB800, 0x0000, 'Q');
    SetMode(c.Mode);
    EXPECT_EQ(GetMode(), 0x03);
    EXPECT_EQ(FarRead8(0xB800, 0x0000), 'Q');
    EXPECT_TRUE(CardTrace.empty());
  }
}

TEST(VideoBios, ModeSetClearsVideoMemoryUnlessBit7IsSet) {
  PowerOn(CardKind::Et4000);
  SetMode(0x13);
  FarWrite8(0xA000, 0x0100, 0x42);
  // 93h is mode 13h with bit 7 set. The trace line names the mode without that bit.
  SetMode(0x93);
  EXPECT_EQ(FarRead8(0xA000, 0x0100), 0x42);
  EXPECT_EQ(CardTrace.back(), "mode 13h");
  SetMode(0x13);
  EXPECT_EQ(FarRead8(0xA000, 0x0100), 0x00);
}

// Video memory that holds a screen of the mode, in the card's layout: interleaved planes, one
// byte a pixel when chained, character and attribute cells in text modes.
std::vector<uint8_t> ScreenMemory(const ModeCase& m, uint8_t rows) {
  size_t bytes = size_t(m.Width) * m.Height;
  if (m.Mode == 0x10 || m.Mode == 0x12) bytes /= 2;   // four planes of one bit a pixel
  // Text modes replace the pixel count by two bytes a cell, so 80 x 25 gives 4000 bytes.
  if (m.Mode <= 0x03 || m.Mode == 0x1C || m.Mode == 0x1D) bytes = size_t(m.Columns) * rows * 2;
  // Returns a copy, so the first run's memory can still be compared after the PC is rebuilt.
  return std::vector<uint8_t>(Vga.Vram.begin(), Vga.Vram.begin() + ptrdiff_t(bytes));
}

// Whatever video memory held before, a mode set leaves the same memory and the same screen as
// on a card that was never written: graphics memory all 0, every text cell a blank 07h cell in
// the whole 32 KB text window.
TEST(VideoBios, ModeSetLeavesTheSameBlankScreenWhateverMemoryHeld) {
  struct Case {
    CardKind Card;
    ModeCase Mode;
    uint8_t Rows;
  };
  std::vector<Case> cases;
  // Rows counts only in text modes: 1Dh has 352 / 8 = 44 rows, the others 25. ScreenMemory ignores
  // it for graphics modes.
  for (const ModeCase& m : StandardModes) cases.push_back({CardKind::Vga, m, uint8_t(m.Mode == 0x1D ? 44 : 25)});
  cases.push_back({CardKind::Et4000, {0x2E, 640, 480, 80}, 30});
  cases.push_back({CardKind::Et4000, {0x30, 800, 600, 100}, 37});
  cases.push_back({CardKind::Et4000, {0x38, 1024, 768, 128}, 48});
  cases.push_back({CardKind::Ati, {0x61, 640, 400, 80}, 25});
  cases.push_back({CardKind::Ati, {0x63, 800, 600, 100}, 37});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CardName(c.Card) << " mode " << std::hex << int(c.Mode.Mode));
    PowerOn(c.Card);
    SetMode(c.Mode.Mode);
    ScreenImage fresh;
    RenderScreen(fresh);
    std::vector<uint8_t> freshMemory = ScreenMemory(c.Mode, c.Rows);

    PowerOn(c.Card);
    SetMode(0x12);
    // Fills the array directly, which reaches all of it whatever the window or bank. It must
    // follow the 12h mode set, which clears memory itself.
    std::fill(Vga.Vram.begin(), Vga.Vram.end(), uint8_t(0x5A));
    SetMode(c.Mode.Mode);
    ScreenImage shown;
    RenderScreen(shown);
    EXPECT_EQ(ScreenMemory(c.Mode, c.Rows), freshMemory);
    EXPECT_TRUE(SameScreen(shown, fresh));
    const bool text = c.Mode.Mode <= 0x03 || c.Mode.Mode == 0x1C || c.Mode.Mode == 0x1D;
    // The comparison above only shows that both runs agree, so this checks the actual values. It
    // stops at the first wrong byte to report one failure instead of thousands.
    for (size_t i = 0; i < freshMemory.size(); ++i) {
      uint8_t blank = text ? (i % 2 ? 0x07 : 0x20) : 0x00;
      if (freshMemory[i] != blank) {
        ADD_FAILURE() << "byte " << i << " is " << int(freshMemory[i]);
        break;
      }
    }
    // An 80 x 25 screen covers only 4000 of the window's 32768 bytes, so the cells beyond it are
    // read through the window, still after the mode set over 5Ah.
    if (text) {
      for (uint16_t at = 0; at < 0x8000; at += 2) {
        if (FarRead8(0xB800, at) != 0x20 || FarRead8(0xB800, uint16_t(at + 1)) != 0x07) {
          ADD_FAILURE() << "text window offset " << at;
          break;
        }
      }
    }
  }
}

TEST(VideoBios, CursorPositionAndShapeAreQueriedBack) {
  PowerOn(CardKind::Vga);
  Regs regs;
  regs.AX = 0x0200;
  regs.DX = 0x0507;   // row 5, column 7
  Int10(regs);
  regs = Regs{};
  regs.AX = 0x0100;
  regs.CX = 0x2000;
  Int10(regs);
  // Fresh registers, so the position and shape checked next cannot be left over from the calls
  // that set them.
  regs = Regs{};
  regs.AX = 0x0300;
  Int10(regs);
  EXPECT_EQ(regs.DH(), 5);
  EXPECT_EQ(regs.DL(), 7);
  EXPECT_EQ(regs.CX, 0x2000);
  SetMode(0x03);
  regs = Regs{};
  regs.AX = 0x0300;
  Int10(regs);
  EXPECT_EQ(regs.DX, 0x0000);
  EXPECT_EQ(regs.CX, 0x0607);
}

TEST(VideoBios, FontQueryGivesTheRomFontWhoseABytesDrawAnA) {
  PowerOn(CardKind::Et4000);
  Regs regs;
  regs.AX = 0x1130;
  // BH = 02h asks for the 8 x 14 font. The answer is its address in ES:BP, the bytes per character
  // in CX and the last row number, 24 for 25 rows, in DL.
  regs.BX = 0x0200;
  Int10(regs);
  EXPECT_EQ(regs.ES, 0xC000);
  EXPECT_EQ(regs.CX, 14);
  EXPECT_EQ(regs.DL(), 24);
  const char* const expected[14] = {
      "........", "........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.",
      "#######.", "##...##.", "##...##.", "##...##.", "##...##.", "........", "........",
  };
  for (int row = 0; row < 14; ++row) {
    // Characters lie 14 bytes apart, so 'A', code 65, starts 910 bytes into the font. Bit 7 is the
    // leftmost pixel.
    uint8_t bits = FarRead8(regs.ES, uint16_t(regs.BP + 'A' * 14 + row));
    std::string drawn;
    for (int bit = 7; bit >= 0; --bit) drawn += (bits >> bit & 1) ? '#' : '.';
    EXPECT_EQ(drawn, expected[row]) << "row " << row;
  }
}

// The chipset BIOS functions: answered by their own card; on every other card the registers
// keep what the caller put there.
TEST(VideoBios, ChipsetFunctionsAreAnsweredOnlyByTheirOwnCard) {
  struct Function {
    uint16_t Ax;
    std::vector<CardKind> Owners;
  };
  const Function functions[] = {
      {0x7000, {CardKind::Everex, CardKind::EverexTrident}},
      {0x6F00, {CardKind::Video7}},
      {0x6F07, {CardKind::Video7}},
      {0x5F00, {CardKind::Chips}},
  };
  for (const Function& f : functions) {
    for (CardKind card : AllCards) {
      SCOPED_TRACE(testing::Message() << CardName(card) << " AX=" << std::hex << f.Ax);
      PowerOn(card);
      Regs preset;
      preset.AX = f.Ax;
      preset.BX = 0;
      preset.CX = 0x1111;
      preset.DX = 0x2222;
      Regs regs = preset;
      Int10(regs);
      bool owner = std::find(f.Owners.begin(), f.Owners.end(), card) != f.Owners.end();
      // Compares all registers at once, so the check works both ways: an owner must change
      // something, any other card nothing.
      bool changed = std::memcmp(&regs, &preset, sizeof regs) != 0;
      EXPECT_EQ(changed, owner);
    }
  }
}

TEST(VideoBios, UnknownFunctionsChangeNothingButAreCounted) {
  PowerOn(CardKind::Everex);
  // Several values sit next to a call the BIOS does answer, such as 7001h by 7000h on this Everex
  // card and 1131h by 1130h, so matching AH alone is not enough.
  for (uint16_t ax : {0x5500, 0x1000, 0x1131, 0x0E41, 0x7001, 0x6F01}) {
    SCOPED_TRACE(testing::Message() << std::hex << ax);
    uint32_t calls = BiosCallCount();
    Regs preset;
    preset.AX = ax;
    preset.BX = 0x0203;
    preset.CX = 0x0405;
    preset.DX = 0x0607;
    Regs regs = preset;
    Int10(regs);
    EXPECT_EQ(std::memcmp(&regs, &preset, sizeof regs), 0);
    EXPECT_EQ(BiosCallCount(), calls + 1);
  }
  EXPECT_EQ(GetMode(), 0x03);
}

TEST(VideoBios, PaletteBlocksArriveFromProgramBuffersOrFromMemory) {
  for (bool fromMemory : {false, true}) {
    SCOPED_TRACE(fromMemory ? "ES:DX in memory" : "program buffer");
    PowerOn(CardKind::Vga);
    SetMode(0x12);
    // Entries 0 to 15 go to the palette registers and entry 16 to the border.
    uint8_t registers[17] = {};
    registers[5] = 0x3C;    // light red
    registers[16] = 0x01;   // border
    Regs regs;
    regs.AX = 0x1002;
    if (fromMemory) {
      FarWriteBlock(0x2000, 0x0010, registers, 17);
      regs.ES = 0x2000;
      regs.DX = 0x0010;
      Int10(regs);
    } else {
      Int10Block(regs, registers);
    }
    // Reading 3DAh makes port 3C0h take the next write as an index.
    PortIn8(0x3DA);
    PortOut8(0x3C0, 0x31);   // border register, screen on
    EXPECT_EQ(PortIn8(0x3C1), 0x01);
    // Port 3C0h still expects data for the border register, and this write supplies it. Only then
    // is 25h taken as an index: register 5, screen on.
    PortOut8(0x3C0, 0x20);
    PortOut8(0x3C0, 0x25);
    EXPECT_EQ(PortIn8(0x3C1), 0x3C);

    // Entry 199 is read first so that the check below can show that a block starting at 200 leaves
    // its neighbour alone.
    PortOut8(0x3C7, 199);
    uint8_t before[3];
    for (uint8_t& b : before) b = PortIn8(0x3C9);
    const uint8_t dac[6] = {10, 20, 30, 40, 50, 60};
    regs = Regs{};
    regs.AX = 0x1012;
    regs.BX = 200;
    regs.CX = 2;
    if (fromMemory) {
      FarWriteBlock(0x2000, 0x0100, dac, 6);
      regs.ES = 0x2000;
      regs.DX = 0x0100;
      Int10(regs);
    } else {
      Int10Block(regs, dac);
    }
    // Nine reads step through entries 199, 200 and 201, three components each.
    PortOut8(0x3C7, 199);
    uint8_t back[9];
    for (uint8_t& b : back) b = PortIn8(0x3C9);
    const uint8_t expected[9] = {before[0], before[1], before[2], 10, 20, 30, 40, 50, 60};
    EXPECT_EQ(std::memcmp(back, expected, 9), 0);
  }
}

TEST(VideoBios, PowerOnScreenShowsThePromptLineAndTheCursorBelowIt) {
  PcConfig config;
  config.Card = CardKind::Ati;
  config.CommandLine = "viewer a.gif";
  PcReset(config);
  char directory[256] = {};
  DosCurrentDir(directory, sizeof directory);
  std::vector<std::string> rows;
  ASSERT_TRUE(RenderText(rows));
  ASSERT_EQ(rows.size(), 25u);
  std::string prompt = std::string(directory) + ">viewer a.gif";
  // Needs a prompt of at most 80 characters, since the padding is the unsigned difference.
  EXPECT_EQ(rows[0], prompt + std::string(80 - prompt.size(), ' '));
  EXPECT_EQ(rows[1], std::string(80, ' '));
  EXPECT_EQ(CurrentBiosMode(), 0x03);
  // Has to come before the cursor query, which counts as a call itself.
  EXPECT_EQ(BiosCallCount(), 0u);
  Regs regs;
  regs.AX = 0x0300;
  Int10(regs);
  EXPECT_EQ(regs.DH(), 1);
  EXPECT_EQ(regs.DL(), 0);
}

TEST(VideoBios, LongCommandLineWrapsAndTheCursorGoesBelowIt) {
  PcConfig config;
  // The command line is 107 characters, so with a short directory the prompt runs past column 80
  // and ends in row 1, which puts the cursor in row 2.
  config.CommandLine = "viewer " + std::string(100, 'x');
  PcReset(config);
  std::vector<std::string> rows;
  RenderText(rows);
  EXPECT_EQ(rows[1].substr(0, 3), "xxx");
  Regs regs;
  regs.AX = 0x0300;
  Int10(regs);
  EXPECT_EQ(regs.DH(), 2);
}

}   // namespace
