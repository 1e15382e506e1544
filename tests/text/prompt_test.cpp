// The prompt overlay: the text in the top-left corner while the key is awaited, in text and
// graphics modes, the screen exactly as before afterwards, the key values, and the
// information lines' texts, of the picture on the screen and of a file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "display/chipset.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "pc/bios.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "shell/startup.h"
#include "support/gif_fixtures.h"
#include "support/temp_dir.h"
#include "text/prompt.h"

namespace {

// What the front end does when the prompt waits: look at the screen, then give the key.
struct KeyWait {
  std::function<void()> Look;
  uint8_t Character = 'n';
  uint8_t Scan = 0x31;
  int Waits = 0;
};
KeyWait Waiting;

void GiveKey(void*) {
  ++Waiting.Waits;
  if (Waiting.Look) Waiting.Look();
  KeyboardPush(Waiting.Character, Waiting.Scan);
}

class PromptTest : public testing::Test {
 protected:
  void SetUp() override {
    Waiting = KeyWait{};
    FrontEnd front;
    front.NeedKey = GiveKey;
    PcReset(PcConfig{}, front);
    ResetProgram();
    SetUpDisplay();
  }

  static std::vector<uint16_t> Cells(int count) {
    std::vector<uint16_t> cells;
    for (int i = 0; i < count; ++i) cells.push_back(FarRead16(0xB800, uint16_t(2 * i)));
    return cells;
  }

  // Fills the text screen with characters that differ from cell to cell.
  static void FillText(int count) {
    for (int i = 0; i < count; ++i) FarWrite16(0xB800, uint16_t(2 * i), uint16_t(('a' + i % 26) | (0x1E << 8)));
  }

  static std::string RowText(int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i) text += char(FarRead8(0xB800, uint16_t(2 * i)));
    return text;
  }

  void GraphicsMode(uint16_t mode) {
    Settings.AutoMode = 0;
    VideoState.ModeNumber = mode;
    CurrentInfo.ScreenWidth = 1024;
    CurrentInfo.ScreenHeight = 768;
    SetModeForPicture();
    ComputeCentring();
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) PutPixel(int16_t(x), int16_t(y), uint8_t(100 + (x * 3 + y) % 50));
  }
};

TEST_F(PromptTest, TextModesShowTheTextInBlackOnGreyAndPutTheCellsBack) {
  struct Case {
    const char* Name;
    uint16_t Mode;
    int Columns;
    std::string Text;
  };
  const std::vector<Case> cases = {
      {"80 columns", 0x03, 80, " Delete A\\PIC.GIF? "},
      {"132 x 44: a long text goes on on the second row", 0x1D, 132, std::string(70, 'x') + std::string(70, 'y')},
      {"characters from 80h up", 0x03, 80, "\x80\xE1\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    SetBiosMode(c.Mode);
    int cells = c.Columns * 2;
    FillText(cells);
    std::vector<uint16_t> before = Cells(cells);
    Waiting.Look = [&] {
      for (size_t i = 0; i < c.Text.size(); ++i)
        EXPECT_EQ(uint16_t(uint8_t(c.Text[i]) | 0x70 << 8), FarRead16(0xB800, uint16_t(2 * i))) << "cell " << i;
      size_t next = c.Text.size();
      EXPECT_EQ(before[next], FarRead16(0xB800, uint16_t(2 * next))) << "the cell after the text";
    };
    EXPECT_EQ('n', Prompt(c.Text.c_str(), 0, 0, 1, 2));
    EXPECT_EQ(1, Waiting.Waits);
    EXPECT_EQ(before, Cells(cells));
  }
}

TEST_F(PromptTest, KeysArriveAsCodesAndExtendedKeysAsScanTimes256) {
  struct Case {
    uint8_t Character, Scan;
    uint16_t Value;
  };
  for (Case c : {Case{'y', 0x15, 0x79}, Case{'Y', 0x15, 0x59}, Case{0x1B, 0x01, 0x1B}, Case{0, 0x3B, 0x3B00}}) {
    SCOPED_TRACE(c.Value);
    Waiting.Character = c.Character;
    Waiting.Scan = c.Scan;
    EXPECT_EQ(c.Value, Prompt(" Delete X? ", 0, 0, 1, 2));
    EXPECT_EQ(0, KeyboardCount());
  }
}

// In a graphics mode each character is drawn from the BIOS 8 x 14 font, text pixels in the
// first colour on the second, and every pixel under it comes back afterwards.
TEST_F(PromptTest, GraphicsModesDrawTheFontAndPutEveryPixelBack) {
  for (uint16_t mode : {uint16_t(0x13), uint16_t(0x101), uint16_t(0x12)}) {
    SCOPED_TRACE(mode);
    SetUp();
    GraphicsMode(mode);
    std::vector<uint8_t> before;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) before.push_back(GetPixel(int16_t(x), int16_t(y)));
    Regs regs;
    regs.AX = 0x1130;
    regs.BX = 0x0200;
    Int10(regs);
    Waiting.Look = [&] {
      const char text[] = "A/";
      int lit = 0;
      for (int k = 0; k < 2; ++k)
        for (int f = 0; f < 14; ++f) {
          uint8_t bits = FarRead8(regs.ES, uint16_t(regs.BP + uint8_t(text[k]) * 14 + f));
          for (int b = 0; b < 8; ++b) {
            bool on = bits >> (7 - b) & 1;
            lit += on;
            EXPECT_EQ(on ? 3 : 12, GetPixel(int16_t(k * 8 + b), int16_t(f))) << "x " << k * 8 + b << " y " << f;
          }
        }
      EXPECT_GT(lit, 10) << "the font has glyphs";
      EXPECT_EQ(before[size_t(14 * 40 + 3)], GetPixel(3, 14)) << "the row under the band";
      EXPECT_EQ(before[size_t(16)], GetPixel(16, 0)) << "the pixel right of the text";
    };
    EXPECT_EQ('n', Prompt("A/", 0, 0, 3, 12));
    std::vector<uint8_t> after;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) after.push_back(GetPixel(int16_t(x), int16_t(y)));
    EXPECT_EQ(before, after);
  }
}

TEST_F(PromptTest, InformationLineGivesNameSizeColoursAndWholeKilobytes) {
  struct Case {
    const char* Name;
    uint16_t W, H;
    int16_t Colours;
    int32_t Size;
    std::string Text;
  };
  const Case cases[] = {
      {"PIC", 640, 480, 256, 2047, " PIC 640x480x256 1K "},
      {"PIC", 640, 480, 256, 2048, " PIC 640x480x256 2K "},
      {"SMALL", 8, 2, 2, 1023, " SMALL 8x2x2 0K "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    SavedInfo = ImageInfo{};
    std::strcpy(SavedInfo.Name, c.Name);
    SavedInfo.ScreenWidth = c.W;
    SavedInfo.ScreenHeight = c.H;
    SavedInfo.ColourCount = c.Colours;
    SavedInfo.FileSize = c.Size;
    std::string shown;
    Waiting.Look = [&] { shown = RowText(0, int(c.Text.size())); };
    ShowScreenInfo();
    EXPECT_EQ(c.Text, shown);
  }
  // a name that fills the record: the line is cut to 127 characters
  std::memset(SavedInfo.Name, 'N', 127);
  SavedInfo.Name[127] = 0;
  std::string shown;
  Waiting.Look = [&] { shown = RowText(0, 160); };
  ShowScreenInfo();
  EXPECT_EQ(" " + std::string(126, 'N'), shown.substr(0, 127));
  EXPECT_NE('N', shown[127]);
}

// The picker's information line of a file: its own figures, or its name and "cannot be read",
// never the figures of the picture read before it (or the empty ones of none).
TEST_F(PromptTest, FileInformationNeverShowsAnotherFilesFigures) {
  TempDir disk;
  disk.Write("GOOD.GIF", MakeGif(8, 4, std::vector<uint8_t>(32, 1), 4));
  disk.Write("TEXT.GIF", "not a picture");
  std::vector<uint8_t> noImage = MakeGif(16, 2, std::vector<uint8_t>(32, 1), 2);
  noImage.resize(6 + 7);   // the header and the screen descriptor, then the file ends
  disk.Write("NOIMAGE.GIF", noImage);
  PcConfig config;
  config.StartDir = disk.Path();
  FrontEnd front;
  front.NeedKey = GiveKey;
  struct Case {
    const char* Path;
    bool GoodFirst;
    std::string Text;
  };
  const Case cases[] = {
      {"GOOD", false, " GOOD 8x4x4 0K "},
      {"MISSING", false, " MISSING cannot be read "},
      {"MISSING", true, " MISSING cannot be read "},
      {"?UNSET", true, " ?UNSET cannot be read "},
      {"TEXT", true, " TEXT cannot be read "},
      {"NOIMAGE", true, " NOIMAGE cannot be read "},
      {"NOIMAGE", false, " NOIMAGE cannot be read "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Path) + (c.GoodFirst ? " after GOOD" : ""));
    PcReset(config, front);
    ResetProgram();
    Waiting.Look = nullptr;
    if (c.GoodFirst) ShowFileInfo("GOOD");
    std::string shown;
    Waiting.Look = [&] { shown = RowText(0, int(c.Text.size())); };
    ShowFileInfo(c.Path);
    EXPECT_EQ(c.Text, shown);
  }
}

}   // namespace
