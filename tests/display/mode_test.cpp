// The mode table, mode stepping, the mode choice by picture size, centring and mode setting.
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "display/chipset.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/screen.h"
#include "shell/startup.h"
#include "support/harness.h"
#include "support/screen_compare.h"
#include "support/trace_lines.h"

namespace {

// Checks of how a picture's size becomes a video mode, a position on the screen and a BIOS call.
// The fixture's tests work on the program's globals alone: a chipset code fills the mode table,
// the picture size goes into the current image info, and the choice and the centring read both
// from there. The tests outside the fixture run their body under the harness, because they set
// modes or draw on the screen, and they judge by the trace, the exit code and the screen contents.
class ModeTest : public testing::Test {
 protected:
  void SetUp() override {
    PcReset(PcConfig{});
    ResetProgram();
  }
  static void Picture(uint16_t width, uint16_t height) {
    CurrentInfo.ScreenWidth = width;
    CurrentInfo.ScreenHeight = height;
  }
};

TEST_F(ModeTest, TablesByChipsetCode) {
  struct Case {
    int16_t Code;
    uint16_t Count, Largest;
    uint16_t Fourth, Sixth;   // modes of entries 3 and 5
  } cases[] = {{1, 6, 0x105, 0x101, 0x105}, {6, 6, 0x103, 0x100, 0x103}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    // Empties the table of the case before, so that the count belongs to this fill alone.
    ResetModeTable();
    FillModeTable(c.Code);
    EXPECT_EQ(c.Count, ModeTable.Count);
    EXPECT_EQ(c.Largest, ModeTable.LargestMode);
    ModeEntry entry;
    // An assertion, because the entry is filled only when the mode is found and its fields are
    // read next.
    ASSERT_EQ(LookupResult::Found, FindMode(0x12, entry));
    EXPECT_EQ(640, entry.Width);
    EXPECT_EQ(480, entry.Height);
    EXPECT_EQ(16, entry.Colours);
    ASSERT_EQ(LookupResult::Found, FindMode(c.Sixth, entry));
    EXPECT_EQ(256, entry.Colours);
    // One step up from 13h and one back show that the two modes are neighbours in the table: 13h
    // is followed by 101h for code 1 and by 100h for code 6.
    EXPECT_EQ(c.Fourth, StepMode(0x13, 1));
    EXPECT_EQ(0x13, StepMode(c.Fourth, -1));
  }
}

// The whole chain on a fresh PC: the card found, its code recorded, the table of that code.
TEST_F(ModeTest, SetUpDisplayDetectsRecordsTheCodeAndFillsTheTable) {
  // A card that is found need not have modes: the Trident is recognised with code 2, yet its table
  // stays empty. Without a known chipset the code is -1.
  struct Case {
    CardKind Card;
    bool Found;
    int16_t Code;
    uint16_t Count, Largest;
  } cases[] = {{CardKind::Et4000, true, 1, 6, 0x105},
               {CardKind::Ati, true, 6, 6, 0x103},
               {CardKind::Trident, true, 2, 0, 0},
               {CardKind::Vga, false, -1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CardName(c.Card));
    PcConfig config;
    config.Card = c.Card;
    // The card is part of the machine's configuration, so each case needs a fresh machine, and
    // then fresh globals to drop what the last card left.
    PcReset(config);
    ResetProgram();
    EXPECT_EQ(c.Found, SetUpDisplay());
    EXPECT_EQ(c.Code, ChipsetState.Code);
    EXPECT_EQ(c.Count, ModeTable.Count);
    EXPECT_EQ(c.Largest, ModeTable.LargestMode);
  }
}

TEST_F(ModeTest, FindModeFailsWithoutTouchingTheDestination) {
  FillModeTable(6);
  // The odd values are marks: a lookup that wrote to the entry before failing would change them.
  // The table for code 6 ends at 103h, so 105h is missing from it.
  ModeEntry entry{0x777, 1, 2, 3};
  EXPECT_EQ(LookupResult::NoEntry, FindMode(0x105, entry));
  EXPECT_EQ(0x777, entry.Mode);
  EXPECT_EQ(1, entry.Width);
  // For codes without a table even the standard mode 10h is missing, so both lookup and stepping
  // refuse it.
  for (int16_t code : {0, 2, 10, 11, -1}) {
    SCOPED_TRACE(code);
    ResetModeTable();
    FillModeTable(code);
    EXPECT_EQ(0, ModeTable.Count);
    EXPECT_EQ(0, ModeTable.LargestMode);
    EXPECT_EQ(LookupResult::NoEntry, FindMode(0x10, entry));
    EXPECT_EQ(-1, StepMode(0x10, 1));
  }
}

TEST_F(ModeTest, StepModeStopsAtTheEndsAndForDirectionZero) {
  // The answer -1 covers each refusal: a step past either end, direction 0, and a start mode that
  // is not in the table, as 100h is not for code 1.
  FillModeTable(1);
  EXPECT_EQ(-1, StepMode(0x105, 1));
  EXPECT_EQ(-1, StepMode(0x10, -1));
  EXPECT_EQ(0x13, StepMode(0x12, 1));
  EXPECT_EQ(0x103, StepMode(0x105, -1));
  EXPECT_EQ(-1, StepMode(0x12, 0));
  EXPECT_EQ(-1, StepMode(0x100, 1));
}

TEST_F(ModeTest, ChoiceBySizeAndOneLarger) {
  // No table is filled here: the choice goes by size alone and can name a mode the card lacks. One
  // dimension over the limit is enough, so 641x100 takes 103h and 10x601 takes 105h. One larger
  // turns 101h into 103h for 320x200 but stops at 105h. With both settings off the current mode
  // stays, however large the picture. A width of 60000 would be negative as a signed 16-bit number
  // and must still count as large.
  struct Case {
    uint16_t Width, Height;
    uint16_t Auto, OneLarger;
    uint16_t Mode;
  } cases[] = {
      {640, 480, 1, 0, 0x101},  {641, 100, 1, 0, 0x103},  {800, 600, 1, 0, 0x103},
      {801, 10, 1, 0, 0x105},   {10, 601, 1, 0, 0x105},   {320, 200, 0, 1, 0x103},
      {1024, 768, 0, 1, 0x105}, {2000, 2000, 0, 0, 0x12}, {60000, 1, 1, 0, 0x105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " auto " << c.Auto);
    VideoState.ModeNumber = 0x12;
    Settings.AutoMode = c.Auto;
    Settings.ModeOneLarger = c.OneLarger;
    Picture(c.Width, c.Height);
    EXPECT_EQ(c.Mode, ChooseMode());
    EXPECT_EQ(0x12, VideoState.ModeNumber);   // the choice alone changes nothing
  }
}

TEST_F(ModeTest, CentringInTheModeNeverNegative) {
  FillModeTable(6);
  // Half of the free space, rounded down: (640 - 321) / 2 gives 159 and (480 - 200) / 2 gives 140.
  // A picture larger than the mode gets 0 in that direction only, so 400x100 in 320x200 sits at 0,
  // 50. The sizes 50000 and 40000 exceed the signed 16-bit range and must not turn into a large
  // positive offset.
  struct Case {
    uint16_t ModeNumber, Auto, Width, Height;
    uint16_t ModeWidth, ModeHeight;
    int16_t X, Y;
  } cases[] = {
      {0x101, 1, 321, 200, 640, 480, 159, 140},
      {0x101, 1, 640, 480, 640, 480, 0, 0},
      {0x13, 0, 400, 100, 320, 200, 0, 50},
      {0x13, 0, 50000, 40000, 320, 200, 0, 0},
      // the choice gives 105h, which this card lacks: the size of ModeNumber's entry stays
      {0x100, 1, 1000, 700, 640, 400, 0, 0},
      {0x100, 1, 900, 30, 640, 400, 0, 185},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " in " << std::hex << c.ModeNumber);
    VideoState.ModeNumber = c.ModeNumber;
    Settings.AutoMode = c.Auto;
    Picture(c.Width, c.Height);
    ComputeCentring();
    // The mode picked for the centring is not stored as the current one.
    EXPECT_EQ(c.ModeNumber, VideoState.ModeNumber);
    EXPECT_EQ(c.ModeWidth, VideoState.ModeWidth);
    EXPECT_EQ(c.ModeHeight, VideoState.ModeHeight);
    EXPECT_EQ(c.X, VideoState.OffsetX);
    EXPECT_EQ(c.Y, VideoState.OffsetY);
  }
}

// The chipset's own mode numbers reach the BIOS: the trace names each mode set.
TEST(ModeSetting, SetModeForPictureTranslatesAndResetsTheBank) {
  // The same size has another BIOS number on each card: 640x480 is 2Eh on the Et4000 and 62h on
  // the Ati. The 700x500 picture is too wide for 640, so it gets the next mode, 63h.
  struct Case {
    CardKind Card;
    uint16_t Width, Height;
    const char* Trace;
  } cases[] = {
      {CardKind::Et4000, 640, 480, "mode 2Eh"},  {CardKind::Et4000, 800, 600, "mode 30h"},
      {CardKind::Et4000, 1024, 768, "mode 38h"}, {CardKind::Ati, 640, 480, "mode 62h"},
      {CardKind::Ati, 700, 500, "mode 63h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Trace);
    HarnessOptions options;
    options.Config.Card = c.Card;
    HarnessResult result = RunBody(options, [&] {
      SetUpDisplay();
      // Must differ from -1, or the check after the call would prove nothing.
      ChipsetState.CurrentBank = 3;
      CurrentInfo.ScreenWidth = c.Width;
      CurrentInfo.ScreenHeight = c.Height;
      SetModeForPicture();
      EXPECT_EQ(-1, ChipsetState.CurrentBank);
    });
    // The harness reports -1 when the body returns without ending the program.
    EXPECT_EQ(-1, result.ExitCode);
    EXPECT_EQ(1, TraceCount(result.Trace, c.Trace));
  }
}

TEST(ModeSetting, ModeWithoutBiosNumberEndsInTextMode) {
  HarnessOptions options;
  options.Config.Card = CardKind::Ati;
  HarnessResult result = RunBody(options, [] {
    SetUpDisplay();
    // A graphics mode is set first, so that the text mode found at the end must come from the
    // failure of the second call.
    SetBiosMode(0x13);
    SetBiosMode(0x105);
    // Reached only if the call above returns; it has to end the program instead.
    ADD_FAILURE() << "SetBiosMode returned for 105h on this card";
  });
  EXPECT_EQ(2, result.ExitCode);
  EXPECT_EQ("can't initialize video mode\n", result.Stderr);
  EXPECT_TRUE(result.TextMode);
  EXPECT_EQ(1, TraceCount(result.Trace, "mode 13h"));
  EXPECT_EQ(1, TraceCount(result.Trace, "mode 03h"));
}

TEST(TextScreen, RestorePutsCellsBackAndTheCursorOneRowAbove) {
  HarnessOptions options;
  HarnessResult result = RunBody(options, [] {
    static uint16_t cells[2000];
    for (int i = 0; i < 2000; ++i) cells[i] = uint16_t(0x0700 | ('A' + i % 26));
    SetBiosMode(0x12);
    SetTextMode3();
    // The column comes before the row: 7, 12 puts the cursor in column 7 of row 11.
    RestoreTextScreen(cells, 7, 12);
    EXPECT_EQ(7, CursorColumn());
    EXPECT_EQ(11, CursorRow());
    RestoreTextScreen(cells, 0, 0);
    EXPECT_EQ(0, CursorRow());   // the top row cannot go one further up
  });
  ASSERT_TRUE(result.TextMode);
  ASSERT_EQ(25u, result.Text.size());
  EXPECT_EQ("ABCDEFGHIJ", result.Text[0].substr(0, 10));
  // Cell 80 opens the second row. As 80 is no multiple of 26, that row starts with C and not A,
  // which would expose a wrong row length.
  EXPECT_EQ(std::string(1, char('A' + 80 % 26)), result.Text[1].substr(0, 1));
}

TEST(TextScreen, ClearingCoversTheGivenGeometryOrExactly2000Cells) {
  struct Case {
    int16_t Cols, Rows;
    bool Exact;         // ClearTextScreen80x25
    uint32_t Cleared;   // cells set to 0700h
  } cases[] = {{80, 25, false, 2000}, {132, 25, false, 3300}, {132, 44, true, 2000}};
  // The exact variant takes no geometry, so its case with 132 columns and 44 rows still clears
  // 2000 cells, whereas 132 by 25 clears 3300.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cleared);
    RunBody(HarnessOptions{}, [&] {
      // The fill reaches well past the largest area cleared, so there is a marked cell behind each
      // one.
      for (uint32_t cell = 0; cell < 6000; ++cell) FarWrite16(0xB800, uint16_t(cell * 2), 0x1E41);
      if (c.Exact) ClearTextScreen80x25();
      else ClearTextScreen(c.Cols, c.Rows);
      // The last cell cleared and the first one after it fix the end exactly: for 2000 cells these
      // are the offsets 3998 and 4000.
      EXPECT_EQ(0x0700, FarRead16(0xB800, uint16_t((c.Cleared - 1) * 2)));
      EXPECT_EQ(0x1E41, FarRead16(0xB800, uint16_t(c.Cleared * 2)));
    });
  }
}

TEST(TextScreen, ScreenOffBlanksTheDisplayUntilScreenOn) {
  RunBody(HarnessOptions{}, [] {
    ScreenImage on, off, back;
    RenderScreen(on);
    ScreenOff();
    RenderScreen(off);
    ScreenOn();
    RenderScreen(back);
    std::vector<uint8_t> black(off.Rgb.size(), 0);
    EXPECT_EQ(black, off.Rgb);
    // Without something visible at the start, the comparison with black would hold even if
    // switching off did nothing.
    EXPECT_NE(black, on.Rgb);
    // Nothing is drawn in between, so switching off must leave the screen's contents intact.
    EXPECT_TRUE(SameScreen(back, on));
  });
}

}   // namespace
