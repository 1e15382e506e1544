// The picker in-process: the cursor keys on full and partly filled columns, the colours of picks
// and of the cursor, the settings its keys change, and its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "control/picker.h"
#include "display/chipset.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

class PickerRun : public testing::Test {
 protected:
  TempDir Disk;

  void WriteNames(int count) {
    std::vector<uint8_t> gif = MakeGif(4, 2, std::vector<uint8_t>(8, 1), 2);
    for (int i = 0; i < count; ++i) Disk.Write("pics/N" + std::to_string(100 + i) + ".GIF", gif);
  }

  // One run of the picker on the folder "pics" with the keys; then `after`, before anything
  // else draws on the screen.
  HarnessResult Run(
      const std::string& keys, const std::function<void()>& after = [] {}) {
    HarnessOptions options;
    options.Config.StartDir = Disk.Path();
    options.Keys = keys;
    return RunBody(options, [&] {
      SetUpDisplay();
      std::strcpy(FileList.DirList, "pics");
      RunPicker();
      after();
    });
  }
};

uint8_t AttributeAt(int16_t index) {
  int row = index % PickerScreen.TextRows, column = index / PickerScreen.TextRows * 12;
  return FarRead8(0xB800, uint16_t(2 * (row * PickerScreen.TextCols + column) + 1));
}

// 60 names on 25 rows: two full columns and a third of 10. The cursor never leaves the names.
TEST_F(PickerRun, CursorKeysStayOnTheNames) {
  WriteNames(60);
  struct Case {
    const char* Keys;
    int Column, Row;
  };
  const Case cases[] = {
      {"Up", 0, 0},
      {"Left", 0, 0},
      {"Down Down", 0, 2},
      {"PgDn", 0, 24},
      {"PgDn Down", 1, 0},
      {"Right Up", 0, 24},
      {"Right Right Right", 2, 0},
      {"PgDn Right Right", 1, 24},
      {"Right Left", 0, 0},
      {"Down End", 2, 1},
      {"PgDn End", 2, 9},
      {"Ctrl-End", 2, 9},
      {"Ctrl-PgDn", 2, 9},
      {"Ctrl-End Down", 2, 9},
      {"Ctrl-End PgDn", 2, 9},
      {"Ctrl-End Up", 2, 8},
      {"Ctrl-End Home", 0, 9},
      {"Ctrl-End PgUp", 2, 0},
      {"Ctrl-End Ctrl-Home", 0, 0},
      {"Ctrl-End Ctrl-PgUp", 0, 0},
      {"PgDn Space", 1, 0},
      {"Ctrl-End Space", 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    PickerScreen.PickerColumn = PickerScreen.PickerRow = 0;
    Run(c.Keys);
    EXPECT_EQ(c.Column, PickerScreen.PickerColumn);
    EXPECT_EQ(c.Row, PickerScreen.PickerRow);
  }
}

// Picked names are blue, the rest light grey, and the cursor exchanges its name's colours.
TEST_F(PickerRun, PicksAreBlueAndTheCursorExchangesColours) {
  WriteNames(5);
  std::vector<uint8_t> attributes;
  std::vector<std::string> played;
  Run("Space Down Space Space Up Space Up Up Enter", [&] {
    for (int16_t i = 0; i < 5; ++i) attributes.push_back(AttributeAt(i));
    for (int16_t i = 0; i < FileList.PlayCount; ++i) played.emplace_back(FileList.PlayNames[i]);
  });
  // picked 0, 2 and 3, unpicked 3 again; the cursor ends on 2
  EXPECT_EQ((std::vector<uint8_t>{0x01, 0x07, 0x10, 0x07, 0x07}), attributes);
  EXPECT_EQ((std::vector<std::string>{"N100", "N102"}), played);
  EXPECT_EQ(1, FileList.Owned);
  EXPECT_EQ(0, FileList.Current);
}

TEST_F(PickerRun, SettingKeysActOnThePicturesPlayedNext) {
  WriteNames(3);
  struct Case {
    const char* Keys;
    uint16_t Mode, AutoMode, OneLarger, Darkest, SlideShow;
  };
  const Case cases[] = {
      {"Enter", 0x101, 1, 0, 0, 0},     {"+ Enter", 0x103, 0, 0, 0, 0},     {"z Z Enter", 0x105, 0, 0, 0, 0},
      {"x Enter", 0x13, 0, 0, 0, 0},    {"- X Enter", 0x12, 0, 0, 0, 0},    {"1 Enter", 0x101, 1, 1, 0, 0},
      {"1 1 Enter", 0x101, 0, 0, 0, 0}, {"1 a Enter", 0x101, 0, 0, 0, 0},   {"A Enter", 0x101, 0, 0, 0, 0},
      {"d Enter", 0x101, 1, 0, 1, 0},   {"D D K Enter", 0x101, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    Run(c.Keys, [&] {
      EXPECT_EQ(c.Mode, VideoState.ModeNumber);
      EXPECT_EQ(c.AutoMode, Settings.AutoMode);
      EXPECT_EQ(c.OneLarger, Settings.ModeOneLarger);
      EXPECT_EQ(c.Darkest, Settings.DarkestBackground);
      EXPECT_EQ(c.SlideShow, Settings.SlideShow);
    });
  }
}

// Esc ends the program from the starting directory with code 0, the text screen of the start
// back and the cursor one row above where it was.
TEST_F(PickerRun, EscEndsInTheStartingDirectoryOnTheScreenOfTheStart) {
  WriteNames(3);
  HarnessOptions options;
  options.Config.StartDir = Disk.Path();
  options.Args = {"-d", "pics"};
  options.Keys = "Down Space Esc";
  HarnessResult run = RunProgram(options);
  EXPECT_EQ(0, run.ExitCode);
  EXPECT_TRUE(run.Flushed);
  EXPECT_EQ(1, TraceCount(run.Trace, "xms free 1"));
  char current[256];
  DosCurrentDir(current, sizeof current);
  EXPECT_STREQ(FileList.StartDir, current);
  for (uint16_t cell = 0; cell < 2000; ++cell)
    ASSERT_EQ(SavedScreen.Cells[cell], FarRead16(0xB800, uint16_t(2 * cell))) << "cell " << cell;
  EXPECT_EQ(SavedScreen.CursorRow - 1, CursorRow());
  EXPECT_EQ(SavedScreen.CursorColumn, CursorColumn());
}

}   // namespace
