// Mode choice by picture size, centring, mode setting through the BIOS with the chipset's own
// mode numbers, and the text-screen services around the graphics work.
#include "display/mode_set.h"

#include "base/results.h"
#include "base/run_end.h"
#include "base/settings.h"
#include "display/chipset.h"
#include "display/image_info.h"
#include "display/mode_table.h"
#include "display/modes.h"
#include "display/registers.h"
#include "pc/bios.h"
#include "pc/far_memory.h"

VideoStateRecord VideoState;

void ResetVideoState() { VideoState = VideoStateRecord{}; }

uint16_t ChooseMode() {
  if (!Settings.AutoMode && !Settings.ModeOneLarger) return VideoState.ModeNumber;
  uint16_t w = CurrentInfo.ScreenWidth, h = CurrentInfo.ScreenHeight;
  uint16_t mode = Mode640x480x256;
  if (w > 640 || h > 480) mode = Mode800x600x256;
  if (w > 800 || h > 600) mode = Mode1024x768x256;
  if (Settings.ModeOneLarger && mode <= Mode800x600x256) mode = uint16_t(mode + 2);   // the next larger
  return mode;
}

void SetModeForPicture() {
  if (Settings.AutoMode || Settings.ModeOneLarger) VideoState.ModeNumber = ChooseMode();
  SetBiosMode(VideoState.ModeNumber);
  ChipsetState.CurrentBank = -1;   // the first pixel drawn selects its bank
}

// (mode size - picture size) / 2, never negative. Worked in 32 bits: a picture wider than 32767
// pixels must still give 0, not a wrapped positive offset.
static int16_t CentreOffset(uint16_t modeSize, uint16_t pictureSize) {
  int32_t offset = (int32_t(modeSize) - int32_t(pictureSize)) / 2;
  return int16_t(offset < 0 ? 0 : offset);
}

void ComputeCentring() {
  ModeEntry entry;
  Unused(FindMode(VideoState.ModeNumber, entry));   // start-up and the mode keys keep it in the table
  Unused(FindMode(ChooseMode(), entry));            // a chosen mode the table lacks keeps the first entry
  VideoState.ModeWidth = entry.Width;
  VideoState.ModeHeight = entry.Height;
  VideoState.OffsetX = CentreOffset(entry.Width, CurrentInfo.ScreenWidth);
  VideoState.OffsetY = CentreOffset(entry.Height, CurrentInfo.ScreenHeight);
}

// The SuperVGA modes' BIOS numbers on the two chipsets that have them; -1: none.
static constexpr struct {
  uint16_t Mode;
  int16_t Et4000, Ati;
} SuperVgaModes[] = {{Mode640x400x256, -1, 0x61},
                     {Mode640x480x256, 0x2E, 0x62},
                     {Mode800x600x256, 0x30, 0x63},
                     {Mode1024x768x256, 0x38, -1}};

// The chipset's BIOS mode for a mode number, or -1 when the card has none.
static int16_t BiosModeFor(uint16_t mode) {
  // clang-format off
  switch (mode) {
    case ModeText80x25: case ModeText132x25: case ModeText132x44:
    case Mode640x350x16: case Mode640x480x16: case Mode320x200x256: return int16_t(mode);
    default: break;
  }
  // clang-format on
  for (const auto& row : SuperVgaModes) {
    if (row.Mode != mode) continue;
    if (ChipsetState.Code == CodeEt4000) return row.Et4000;
    if (ChipsetState.Code == CodeAti) return row.Ati;
  }
  return -1;
}

[[noreturn]] static void CannotSetMode() {
  SetTextMode3();
  WriteError("can't initialize video mode\n");
  ExitReleasing(2);
}

void SetBiosMode(uint16_t mode) {
  int16_t bios = BiosModeFor(mode);
  if (bios < 0) CannotSetMode();
  Regs regs;
  regs.AX = uint16_t(bios & 0x7F);   // AH 00h; bit 7 clear, so the BIOS clears video memory
  Int10(regs);
}

// The BIOS call gives no status: a BIOS without the mode leaves the one before it, which the
// mode query then tells.
void SetTextModeChecked(uint16_t mode) {
  SetBiosMode(mode);
  if (GetBiosMode() != mode) CannotSetMode();
}

void SetTextMode3() {
  Regs regs;
  regs.AX = ModeText80x25;   // AH 00h: set mode
  Int10(regs);
}

static Regs CursorQuery() {
  Regs regs;
  regs.AX = 0x0300;
  regs.BX = 0;
  Int10(regs);
  return regs;
}

uint16_t CursorColumn() { return CursorQuery().DL(); }
uint16_t CursorRow() { return CursorQuery().DH(); }

static void SetCursor(uint16_t column, uint16_t row) {
  Regs regs;
  regs.AX = 0x0200;
  regs.BX = 0;
  regs.DX = uint16_t((row & 0xFF) << 8 | (column & 0xFF));
  Int10(regs);
}

void HideCursor() {
  Regs regs;
  regs.AX = 0x0100;
  regs.CX = 0x2000;
  Int10(regs);
}

static void ShowCursor() {
  Regs regs;
  regs.AX = 0x0100;
  regs.CX = 0x0607;   // underline: scan lines 6 to 7
  Int10(regs);
}

uint16_t GetBiosMode() {
  Regs regs;
  regs.AX = 0x0F00;
  Int10(regs);
  return regs.AL();
}

// The first count cells of the colour text screen set to 0700h.
static void BlankCells(uint32_t count) {
  for (uint32_t cell = 0; cell < count; ++cell) FarWrite16(TextSegment, uint16_t(cell * 2), 0x0700);
}

void ClearTextScreen(int16_t columns, int16_t rows) { BlankCells(uint32_t(columns) * uint32_t(rows)); }

void ClearTextScreen80x25() { BlankCells(2000); }

void RestoreTextScreen(const uint16_t* cells, uint16_t column, uint16_t row) {
  for (uint16_t cell = 0; cell < 2000; ++cell) FarWrite16(TextSegment, uint16_t(cell * 2), cells[cell]);
  ShowCursor();
  // One row above the saved one; a cursor saved on the top row stays there rather than going
  // off the screen.
  SetCursor(column, row > 0 ? uint16_t(row - 1) : 0);
}

// Sequencer clocking mode (SR 01h) bit 5 blanks the display.
static void SetScreenBlank(bool blank) {
  uint8_t clocking = ReadIndexed(SequencerPort, 0x01);
  PortOut8(SequencerPort + 1, uint8_t(blank ? clocking | 0x20 : clocking & ~0x20));
}

void ScreenOff() { SetScreenBlank(true); }
void ScreenOn() { SetScreenBlank(false); }
