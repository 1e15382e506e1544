// The prompt overlay: one line of text over the top-left corner of a text or graphics screen,
// one key, then the screen as it was. Also the picture information line.
#include "text/prompt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/results.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/modes.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "gif/reader.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/far_memory.h"

constexpr int16_t CellWidth = 8;
constexpr int16_t CellHeight = 14;
constexpr size_t CellPixels = CellWidth * CellHeight;

static uint16_t TextPrompt(const char* text, int16_t column, int16_t row, uint8_t attribute, int16_t cellsPerRow);
static uint16_t GraphicsPrompt(const char* text, int16_t column, int16_t row, uint8_t textColour, uint8_t background);

// Frees the prompt's block however the prompt is left, also when Ctrl-Break ends the program
// while the prompt waits for its key.
namespace {
struct BlockFreer {
  void* Block;
  ~BlockFreer() { std::free(Block); }
};
}   // namespace

PromptStateRecord PromptState;

void ResetPromptState() { PromptState = PromptStateRecord{}; }

// The prompt's text is the one shown for as long as the prompt lasts, also when Ctrl-Break ends
// the program while it waits.
namespace {
struct PromptShowing {
  explicit PromptShowing(const char* text) { PromptState.Shown = text; }
  ~PromptShowing() { PromptState.Shown = nullptr; }
};
}   // namespace

// One key: a character code, or the scan code times 256 for a key that arrives as 00h first.
static uint16_t ReadPromptKey() {
  uint8_t code = DosReadKey();
  if (code != 0) return code;
  return uint16_t(DosReadKey() << 8);
}

uint16_t Prompt(const char* text, int16_t column, int16_t row, uint8_t textColour, uint8_t background) {
  PromptShowing showing(text);
  uint16_t mode = GetBiosMode();
  if (mode == ModeText80x25) return TextPrompt(text, column, row, 0x70, 80);
  if (mode == ModeText132x25 || mode == ModeText132x44) return TextPrompt(text, column, row, 0x70, 132);
  return GraphicsPrompt(text, column, row, textColour, background);
}

static uint16_t TextPrompt(const char* text, int16_t column, int16_t row, uint8_t attribute, int16_t cellsPerRow) {
  size_t n = std::strlen(text);
  uint16_t* saved = static_cast<uint16_t*>(std::malloc(2 * n + 2));
  if (!saved) return 0;
  BlockFreer freer{saved};
  uint32_t first = uint32_t(row) * uint32_t(cellsPerRow) + uint32_t(column);
  for (size_t i = 0; i < n; ++i) {
    uint16_t offset = uint16_t(2 * (first + i));
    saved[i] = FarRead16(TextSegment, offset);
    FarWrite16(TextSegment, offset, uint16_t(uint8_t(text[i]) | attribute << 8));
  }
  uint16_t key = ReadPromptKey();
  for (size_t i = 0; i < n; ++i) FarWrite16(TextSegment, uint16_t(2 * (first + i)), saved[i]);
  return key;
}

// The BIOS 8 x 14 font (INT 10h AX=1130h BH=02h: address in ES:BP).
static FarAddress FontAddress() {
  Regs regs;
  regs.AX = 0x1130;
  regs.BX = 0x0200;
  Int10(regs);
  return FarAddress{regs.ES, regs.BP};
}

static uint16_t GraphicsPrompt(const char* text, int16_t column, int16_t row, uint8_t textColour, uint8_t background) {
  size_t n = std::strlen(text);
  uint8_t* saved = static_cast<uint8_t*>(std::malloc(CellPixels * n + 1));
  if (!saved) return 0;
  BlockFreer freer{saved};
  FarAddress font = FontAddress();
  uint8_t* next = saved;
  for (size_t k = 0; k < n; ++k) {
    int16_t left = int16_t((column + int16_t(k)) * CellWidth);
    uint16_t glyph = uint16_t(font.Offset + uint8_t(text[k]) * CellHeight);
    for (int16_t f = 0; f < CellHeight; ++f) {
      uint8_t bits = FarRead8(font.Segment, uint16_t(glyph + f));
      int16_t y = int16_t(row * CellHeight + f);
      for (int16_t b = 0; b < CellWidth; ++b) {
        int16_t x = int16_t(left + b);
        *next++ = GetPixel(x, y);
        PutPixel(x, y, (bits >> (7 - b)) & 1 ? textColour : background);
      }
    }
  }
  uint16_t key = ReadPromptKey();
  next = saved;
  for (size_t k = 0; k < n; ++k) {
    int16_t left = int16_t((column + int16_t(k)) * CellWidth);
    for (int16_t f = 0; f < CellHeight; ++f)
      for (int16_t b = 0; b < CellWidth; ++b) PutPixel(int16_t(left + b), int16_t(row * CellHeight + f), *next++);
  }
  return key;
}

// Shows `whole` as the information line, cut to the prompt's 127 characters, until a key.
static void ShowLine(const char* whole) {
  char text[128];
  size_t n = std::strlen(whole);
  if (n >= sizeof text) n = sizeof text - 1;
  std::memcpy(text, whole, n);
  text[n] = 0;
  Prompt(text, 0, 0, uint8_t(PaletteState.Darkest), uint8_t(PaletteState.Brightest));
}

static void ShowInfo(const ImageInfo& info) {
  char whole[256];   // the whole line: a name of 127 characters and the numbers fit
  std::snprintf(whole, sizeof whole, " %s %dx%dx%d %ldK ", info.Name, int(info.ScreenWidth), int(info.ScreenHeight),
                int(info.ColourCount), long(info.FileSize / 1024));
  ShowLine(whole);
}

void ShowScreenInfo() { ShowInfo(SavedInfo); }

// A file the reader cannot read as a GIF is named with "cannot be read": the figures the reader
// holds then belong to another file, or to none.
void ShowFileInfo(const char* path) {
  if (ReadGif(path) == GifResult::Ok) {
    ShowInfo(CurrentInfo);
    return;
  }
  char whole[640];   // a path of the picker's 511 characters and the text fit
  std::snprintf(whole, sizeof whole, " %s cannot be read ", path);
  ShowLine(whole);
}
