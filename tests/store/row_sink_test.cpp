// The row sink: where decoded rows land on the screen (interlace, stretch), the background
// exchange, the EMS and XMS store layouts, key polls, redisplay and capture.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/results.h"
#include "base/settings.h"
#include "control/keys.h"
#include "display/chipset.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "files/file_list.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "shell/startup.h"
#include "store/capture_screen.h"
#include "store/ems_store.h"
#include "store/line_store.h"
#include "store/redisplay.h"
#include "store/row_sink.h"
#include "store/show_gif.h"
#include "store/xms_store.h"

namespace {

// A row buffer with room for the XMS fill byte after an odd row.
struct Row {
  std::vector<uint8_t> Bytes = std::vector<uint8_t>(2064, 0);
  uint8_t* Data() { return Bytes.data(); }
};

// Row j of a test picture: every pixel tells its row and column apart from other rows.
Row PictureRow(int j, int width) {
  Row row;
  for (int x = 0; x < width; ++x) row.Bytes[size_t(x)] = uint8_t(1 + (j * 3 + x * 7) % 250);
  return row;
}

class RowSink : public testing::Test {
 protected:
  void SetUp() override {
    PcReset(PcConfig{});
    ResetProgram();
    SetUpDisplay();
  }

  // Sets mode for a picture of w x h; the centring is that of a full-screen picture so rows land
  // on their own line numbers, then CurrentInfo takes the picture's real size.
  void ShowMode(uint16_t mode, uint16_t w, uint16_t h, bool centred = false) {
    Settings.AutoMode = 0;
    VideoState.ModeNumber = mode;
    ModeEntry entry;
    ASSERT_EQ(LookupResult::Found, FindMode(mode, entry));
    CurrentInfo.ScreenWidth = centred ? w : entry.Width;
    CurrentInfo.ScreenHeight = centred ? h : entry.Height;
    SetModeForPicture();
    ComputeCentring();
    CurrentInfo.ScreenWidth = w;
    CurrentInfo.ScreenHeight = h;
  }

  void UseXms() {
    ASSERT_EQ(XmsFound, XmsInit());
    LineStore.XmsHandle = XmsAllocate(768);
    ASSERT_NE(0, LineStore.XmsHandle);
    Settings.StoreKind = StoreXms;
    LineStore.StoreActive = 1;
  }

  void UseEms() {
    LineStore.EmsHandle = EmsAllocate(48);
    ASSERT_NE(0, LineStore.EmsHandle);
    EmsPageFrame(&LineStore.FramePage, &LineStore.PageFrame);
    Settings.StoreKind = StoreEms;
    LineStore.StoreActive = 1;
  }

  // The screen lines on which pixel value `value` shows in column 0.
  static std::set<int> LinesShowing(uint8_t value, int lines) {
    std::set<int> found;
    for (int y = 0; y < lines; ++y)
      if (GetPixel(0, int16_t(y)) == value) found.insert(y);
    return found;
  }

  static std::vector<uint8_t> XmsRow(uint32_t offset, uint32_t length) {
    std::vector<uint8_t> bytes(length + 2);
    EXPECT_TRUE(XmsToBuffer(LineStore.XmsHandle, length, offset, bytes.data()));
    bytes.resize(length);
    return bytes;
  }

  static std::vector<uint8_t> EmsBytes(uint16_t logical, uint16_t offset, uint16_t length) {
    EmsMap(LineStore.EmsHandle, 0, logical);
    std::vector<uint8_t> bytes(length);
    FarReadBlock(bytes.data(), LineStore.PageFrame.Segment, uint16_t(LineStore.PageFrame.Offset + offset), length);
    return bytes;
  }
};

TEST_F(RowSink, DecodingIndexesLandOnTheirInterlacedAndStretchedLines) {
  struct Case {
    const char* Name;
    uint16_t Height;
    bool Interlaced;
    bool Stretch;
    std::vector<std::vector<int>> Lines;   // per decoding index, the screen lines it lands on
  };
  const std::vector<Case> cases = {
      {.Name = "interlaced height 1", .Height = 1, .Interlaced = true, .Stretch = false, .Lines = {{0}}},
      {.Name = "interlaced height 5",
       .Height = 5,
       .Interlaced = true,
       .Stretch = false,
       .Lines = {{0}, {4}, {2}, {1}, {3}}},
      {.Name = "interlaced height 16",
       .Height = 16,
       .Interlaced = true,
       .Stretch = false,
       .Lines = {{0}, {8}, {4}, {12}, {2}, {6}, {10}, {14}, {1}, {3}, {5}, {7}, {9}, {11}, {13}, {15}}},
      {.Name = "stretch, ten rows",
       .Height = 10,
       .Interlaced = false,
       .Stretch = true,
       .Lines = {{0}, {1}, {2}, {3}, {4, 5}, {6}, {7}, {8}, {9}, {10, 11}}},
      {.Name = "interlaced and stretched, height 16",
       .Height = 16,
       .Interlaced = true,
       .Stretch = true,
       .Lines = {{0}, {9}, {4, 5}, {14}, {2}, {7}, {12}, {16, 17}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ShowMode(0x13, 320, c.Height);
    CurrentInfo.Interlaced = c.Interlaced;
    Settings.Stretch = c.Stretch;
    for (size_t i = 0; i < c.Lines.size(); ++i) {
      Row row;
      row.Bytes.assign(row.Bytes.size(), uint8_t(10 + i));
      PlaceRow(320, int16_t(i), row.Data());
    }
    for (size_t i = 0; i < c.Lines.size(); ++i) {
      std::set<int> expected(c.Lines[i].begin(), c.Lines[i].end());
      EXPECT_EQ(expected, LinesShowing(uint8_t(10 + i), 40)) << "decoding index " << i;
    }
  }
}

TEST_F(RowSink, StretchedPictureOf200RowsCoversLines0To239) {
  ShowMode(0x101, 640, 200);
  Settings.Stretch = 1;
  for (int j = 0; j < 200; ++j) {
    Row row;
    row.Bytes.assign(row.Bytes.size(), uint8_t(1 + j % 200));
    ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), 640));
  }
  EXPECT_EQ(200, LineStore.NextRow);
  EXPECT_EQ((std::set<int>{238, 239}), LinesShowing(200, 480));
  EXPECT_EQ((std::set<int>{0}), LinesShowing(1, 480));
  for (int y = 0; y < 240; ++y) EXPECT_NE(0, GetPixel(0, int16_t(y))) << "line " << y;
  EXPECT_EQ(0, GetPixel(0, 240));
}

TEST_F(RowSink, BackgroundExchangeSwapsZeroAndTheBackgroundIn256ColourModesOnly) {
  struct Case {
    const char* Name;
    uint16_t Mode;
    uint16_t Prepared;
    int16_t Background;
    std::vector<uint8_t> Expected;
  };
  const std::vector<Case> cases = {
      {"background 5, 256 colours", 0x13, 256, 5, {5, 0, 3}},
      {"background 0", 0x13, 256, 0, {0, 5, 3}},
      {"16-colour preparation", 0x12, 16, 5, {0, 5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ShowMode(c.Mode, 3, 1, false);
    PaletteState.PreparedColours = c.Prepared;
    CurrentInfo.Background = c.Background;
    LineStore.NextRow = 0;
    Row row;
    row.Bytes[0] = 0, row.Bytes[1] = 5, row.Bytes[2] = 3;
    ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), 3));
    std::vector<uint8_t> shown = {GetPixel(0, 0), GetPixel(1, 0), GetPixel(2, 0)};
    EXPECT_EQ(c.Expected, shown);
  }
}

TEST_F(RowSink, StoreDropsRowsBeyondTheModeWithoutLookingForKeys) {
  UseXms();
  ShowMode(0x13, 320, 300);
  for (int j = 0; j < 300; ++j) {
    if (j == 200) KeyboardPush('r', 0x13);
    Row row = PictureRow(j, 320);
    ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), 320)) << "row " << j;
  }
  EXPECT_EQ(200, LineStore.NextRow);
  EXPECT_EQ(1, KeyboardCount());
  EXPECT_EQ(-1, KeySlot.Key);
  Row last = PictureRow(199, 320);
  EXPECT_EQ(std::vector<uint8_t>(last.Bytes.begin(), last.Bytes.begin() + 320), XmsRow(199 * 320, 320));
}

// Data that decode to more rows than the picture: the rows at or past its height are not taken
// on either path, interlaced or not, and no key is looked for while they arrive. The short last
// row of the picture (index 19, 100 pixels; row 19 in the interlace order too) is taken as ever.
TEST_F(RowSink, RowsPastThePictureHeightAreNotTaken) {
  struct Case {
    const char* Name;
    uint16_t Store;   // 0: to the screen
    bool Interlaced;
  };
  const Case cases[] = {
      {"to the screen", 0, false},
      {"to the screen, interlaced", 0, true},
      {"into XMS", StoreXms, false},
      {"into EMS, interlaced", StoreEms, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    if (c.Store == StoreXms) UseXms();
    if (c.Store == StoreEms) UseEms();
    ShowMode(0x13, 320, 20, true);   // the picture on lines 90 to 109
    CurrentInfo.Interlaced = c.Interlaced;
    for (int j = 0; j < 48; ++j) {
      if (j == 32) KeyboardPush('r', 0x13);   // R would stop a pre-load
      Row row = PictureRow(j, 320);
      ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), j == 19 ? 100 : 320)) << "row " << j;
    }
    EXPECT_EQ(20, LineStore.NextRow);
    EXPECT_EQ(1, KeyboardCount()) << "the key after the picture's last row is not looked for";
    Row last = PictureRow(19, 320);
    const std::vector<uint8_t> lastPixels(last.Bytes.begin(), last.Bytes.begin() + 100);
    if (c.Store == 0) {
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          bool inside = y >= 90 && y < 110 && (y < 109 || x < 100);
          ASSERT_EQ(inside, GetPixel(int16_t(x), int16_t(y)) != 0) << "x " << x << " line " << y;
        }
    } else if (c.Store == StoreXms) {
      EXPECT_EQ(lastPixels, XmsRow(19 * 320, 100));
      EXPECT_EQ(std::vector<uint8_t>(28 * 320, 0), XmsRow(20 * 320, 28 * 320)) << "nothing stored past row 19";
    } else {
      EXPECT_EQ(lastPixels, EmsBytes(1, 3 * 1024, 100));
      for (int j = 20; j < 48; ++j)
        EXPECT_EQ(std::vector<uint8_t>(320, 0), EmsBytes(uint16_t(j / 16), uint16_t(j % 16 * 1024), 320))
            << "row " << j;
    }
  }
}

TEST_F(RowSink, XmsRowsOfOddWidthAreMovedEvenAndDrawnCutToTheMode) {
  UseXms();
  ShowMode(0x13, 321, 200);
  for (int j = 0; j < 200; ++j) {
    Row row = PictureRow(j, 321);
    ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), 321));
  }
  for (int j : {0, 1, 57, 199}) {
    Row expected = PictureRow(j, 321);
    std::vector<uint8_t> stored = XmsRow(uint32_t(322 * j), 322);
    EXPECT_EQ(std::vector<uint8_t>(expected.Bytes.begin(), expected.Bytes.begin() + 321),
              std::vector<uint8_t>(stored.begin(), stored.begin() + 321))
        << "row " << j;
    EXPECT_EQ(0, stored[321]) << "fill byte of row " << j;
  }
  ShowMode(0x13, 321, 200);
  DrawFromStore(321);
  for (int j : {0, 100, 199}) {
    Row expected = PictureRow(j, 321);
    std::vector<uint8_t> line(320);
    for (int x = 0; x < 320; ++x) line[size_t(x)] = GetPixel(int16_t(x), int16_t(j));
    EXPECT_EQ(std::vector<uint8_t>(expected.Bytes.begin(), expected.Bytes.begin() + 320), line) << "line " << j;
  }
}

// Rows wider than the widest mode are kept at that width, so the rows of the tallest mode still
// fit the block start-up sized for the largest mode.
TEST_F(RowSink, XmsRowsWiderThanEveryModeAreCutToTheWidestMode) {
  UseXms();
  ShowMode(0x105, 1280, 768);
  for (int j = 0; j < 768; ++j) {
    Row row = PictureRow(j, 1280);
    ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), 1280));
  }
  for (int j : {1, 767}) {
    Row expected = PictureRow(j, 1280);
    EXPECT_EQ(std::vector<uint8_t>(expected.Bytes.begin(), expected.Bytes.begin() + 1024),
              XmsRow(uint32_t(1024 * j), 1024))
        << "row " << j;
  }
}

TEST_F(RowSink, EmsKeepsSixteenRowsToAPageAndTheFirst1024BytesOfARow) {
  UseEms();
  ShowMode(0x105, 1280, 40);
  for (int j = 0; j < 40; ++j) {
    Row row = PictureRow(j, 1280);
    ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), 1280));
  }
  struct Where {
    int Row;
    uint16_t Page;
    uint16_t Offset;
  };
  for (Where w : {Where{0, 0, 0}, Where{15, 0, 15 * 1024}, Where{16, 1, 0}, Where{33, 2, 1024}}) {
    Row expected = PictureRow(w.Row, 1280);
    EXPECT_EQ(std::vector<uint8_t>(expected.Bytes.begin(), expected.Bytes.begin() + 1024),
              EmsBytes(w.Page, w.Offset, 1024))
        << "row " << w.Row;
  }
  Row after = PictureRow(1, 1280);   // the slot after row 0 holds row 1, not the rest of row 0
  EXPECT_EQ(after.Bytes[0], EmsBytes(0, 1024, 1)[0]);
}

TEST_F(RowSink, AKeyWaitingBeforeTheFirstRowReachesTheKeyCheck) {
  struct Case {
    const char* Name;
    uint16_t Store;          // 0: to the screen
    RowResult FirstResult;   // StoreRow's answer for row 0
    uint16_t RowsTaken;      // NextRow when the decode stops at the key
  };
  const std::vector<Case> cases = {
      {"to the screen", 0, RowResult::Stop, 0},
      {"into XMS", StoreXms, RowResult::Stop, 0},
      {"into EMS: first look at row 16", StoreEms, RowResult::Taken, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    char name[] = "ONLY.GIF";
    char* list[] = {name, nullptr};
    FileList.PlayNames = list;
    FileList.PlayCount = 1;
    if (c.Store == StoreXms) UseXms();
    if (c.Store == StoreEms) UseEms();
    ShowMode(0x13, 320, 40);
    if (c.Store == 0) {
      LineStore.ScreenFile.Known = 1;   // the picture on the screen came from ONLY.GIF
      std::strcpy(LineStore.ScreenFile.Path, name);
      KeyboardPush(0x04, 0x20);   // Ctrl-D: the only entry, so the check says stop
      KeyboardPush('n', 0x31);    // the answer to the delete prompt
    } else {
      KeyboardPush('r', 0x13);   // R stops a pre-load
    }
    RowResult result = RowResult::Taken;
    int rows = 0;
    for (; rows < 40; ++rows) {
      Row row = PictureRow(rows, 320);
      result = StoreRow(row.Data(), 320);
      if (rows == 0) {
        EXPECT_EQ(c.FirstResult, result);
      }
      if (result != RowResult::Taken) break;
    }
    EXPECT_EQ(RowResult::Stop, result);
    EXPECT_EQ(c.RowsTaken, LineStore.NextRow);
    EXPECT_EQ(0, KeyboardCount());
    if (c.Store == 0) {
      EXPECT_EQ(0, GetPixel(0, 0)) << "nothing drawn";
    }
    if (c.Store == StoreXms) {
      EXPECT_EQ(std::vector<uint8_t>(320, 0), XmsRow(0, 320)) << "nothing stored";
    }
  }
}

// The row sink runs the key check it is given for where the rows go, before every 16th row while
// a key waits; a stop stops the decode there.
struct CheckCalls {
  int Screen = 0, Store = 0;
  KeyResult Answer = KeyResult::GoOn;   // from the third call on
} Checks;
KeyResult CountScreenCheck() { return ++Checks.Screen >= 3 ? Checks.Answer : KeyResult::GoOn; }
KeyResult CountStoreCheck() { return ++Checks.Store >= 3 ? Checks.Answer : KeyResult::GoOn; }

TEST_F(RowSink, TheKeyCheckItIsGivenRunsEverySixteenthRowWhileAKeyWaits) {
  struct Case {
    const char* Name;
    bool IntoStore;
    KeyResult Answer;
    uint16_t RowsTaken;
  };
  const Case cases[] = {
      {"to the screen, going on", false, KeyResult::GoOn, 40},
      {"to the screen, stopped", false, KeyResult::Stop, 32},
      {"into XMS, stopped", true, KeyResult::Stop, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    if (c.IntoStore) UseXms();
    ShowMode(0x13, 320, 40);
    RowKeyChecks = {CountScreenCheck, CountStoreCheck};
    Checks = CheckCalls{};
    Checks.Answer = c.Answer;
    KeyboardPush('x', 0x2D);   // stays waiting: the counting checks read no key
    RowResult result = RowResult::Taken;
    for (int rows = 0; rows < 40 && result == RowResult::Taken; ++rows) {
      Row row = PictureRow(rows, 320);
      result = StoreRow(row.Data(), 320);
    }
    EXPECT_EQ(c.Answer == KeyResult::GoOn ? RowResult::Taken : RowResult::Stop, result);
    EXPECT_EQ(c.RowsTaken, LineStore.NextRow);
    EXPECT_EQ(c.IntoStore ? 0 : 3, Checks.Screen);
    EXPECT_EQ(c.IntoStore ? 3 : 0, Checks.Store);
  }
}

TEST_F(RowSink, RedisplayDrawsTheStoredPictureCentredInItsMode) {
  for (uint16_t kind : {StoreXms, StoreEms}) {
    SCOPED_TRACE(kind == StoreXms ? "XMS" : "EMS");
    SetUp();
    if (kind == StoreXms) UseXms();
    else UseEms();
    ShowMode(0x13, 100, 50, true);
    for (int j = 0; j < 50; ++j) {
      Row row = PictureRow(j, 100);
      ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), 100));
    }
    SetBiosMode(0x03);
    Settings.AutoMode = 0;
    VideoState.ModeNumber = 0x101;
    Redisplay();
    EXPECT_EQ(640, VideoState.ModeWidth);
    for (int j : {0, 17, 49}) {
      Row expected = PictureRow(j, 100);
      for (int x : {0, 50, 99}) EXPECT_EQ(expected.Bytes[size_t(x)], GetPixel(int16_t(270 + x), int16_t(215 + j)));
    }
    EXPECT_EQ(0, GetPixel(269, 215));
    EXPECT_EQ(0, GetPixel(270, 214));
  }
}

// The capture reads the screen as the picture on it was drawn, stretched or not, whatever the
// stretch setting says by then (S switches it on for the next redisplay only); the redisplay
// that follows, stretched or not, shows every row of the picture.
TEST_F(RowSink, CaptureReadsTheScreenAsItWasDrawnAndTheRedisplayKeepsEveryRow) {
  struct Case {
    const char* Name;
    bool DrawnFromStore;   // drawn by a redisplay, else decoded to the screen
    bool DrawnStretched;
    bool StretchAtCapture;
    bool StretchAtRedisplay;
  };
  const Case cases[] = {
      {.Name = "stretched screen shown unstretched",
       .DrawnFromStore = false,
       .DrawnStretched = true,
       .StretchAtCapture = true,
       .StretchAtRedisplay = false},
      {.Name = "stretched redisplay shown unstretched",
       .DrawnFromStore = true,
       .DrawnStretched = true,
       .StretchAtCapture = true,
       .StretchAtRedisplay = false},
      {.Name = "unstretched screen, stretch switched on since, shown unstretched",
       .DrawnFromStore = false,
       .DrawnStretched = false,
       .StretchAtCapture = true,
       .StretchAtRedisplay = false},
      {.Name = "unstretched redisplay, stretch switched on since, shown stretched",
       .DrawnFromStore = true,
       .DrawnStretched = false,
       .StretchAtCapture = true,
       .StretchAtRedisplay = true},
      {.Name = "stretched screen, stretch off since, shown stretched",
       .DrawnFromStore = false,
       .DrawnStretched = true,
       .StretchAtCapture = false,
       .StretchAtRedisplay = true},
  };
  for (const Case& c : cases) {
    for (uint16_t kind : {StoreXms, StoreEms}) {
      SCOPED_TRACE(std::string(c.Name) + (kind == StoreXms ? ", XMS" : ", EMS"));
      SetUp();
      if (kind == StoreXms) UseXms();
      else UseEms();
      ShowMode(0x13, 320, 20, true);   // the picture from line 90 on
      Settings.Stretch = c.DrawnStretched;
      LineStore.StoreActive = c.DrawnFromStore;
      BeginPicture();
      for (int j = 0; j < 20; ++j) {
        Row row = PictureRow(j, 320);
        ASSERT_EQ(RowResult::Taken, StoreRow(row.Data(), 320));
      }
      if (c.DrawnFromStore) Redisplay();
      LineStore.StoreActive = 1;
      SavedInfo = CurrentInfo;
      Settings.Stretch = c.StretchAtCapture;
      CaptureScreen();
      Settings.Stretch = c.StretchAtRedisplay;
      Redisplay();
      int line = 90;
      for (int j = 0; j < 20; ++j) {
        Row expected = PictureRow(j, 320);
        int copies = c.StretchAtRedisplay && (j + 1) % 5 == 0 ? 2 : 1;
        for (int k = 0; k < copies; ++k, ++line)
          EXPECT_EQ(expected.Bytes[5], GetPixel(5, int16_t(line))) << "row " << j << " on line " << line;
      }
      EXPECT_EQ(0, GetPixel(5, int16_t(line))) << "the line after the picture";
    }
  }
}

}   // namespace
