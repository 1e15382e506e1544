// The video BIOS (INT 10h): mode set and query, cursor, palette registers, DAC block, font
// address, and the chipset's own functions. Unknown functions leave every register alone.
#include "pc/bios.h"
#include "pc/memory.h"
#include "pc/test_hooks.h"
#include "pc/video/vga.h"

VideoBiosRecord VideoBiosState;

// Cursor registers from the BIOS's cursor: CGA-style shapes (end line 7 or less) are scaled to
// the cell height, as the BIOS's cursor emulation does.
static void ProgramCursor() {
  const ModeInfo& mode = *Vga.Mode;
  uint8_t start = uint8_t(VideoBiosState.CursorShape >> 8), end = uint8_t(VideoBiosState.CursorShape & 0x1F);
  uint8_t first = start & 0x1F;
  if (end <= 7 && mode.CellHeight > 8) {
    first = uint8_t(first * mode.CellHeight / 8);
    end = uint8_t((end + 1) * mode.CellHeight / 8 - 1);
  }
  Vga.Crtc[0x0A] = uint8_t((start & 0x20) | (first & 0x1F));
  Vga.Crtc[0x0B] = end;
  uint16_t cell = uint16_t(VideoBiosState.CursorRow * mode.Columns + VideoBiosState.CursorColumn);
  Vga.Crtc[0x0E] = uint8_t(cell >> 8);
  Vga.Crtc[0x0F] = uint8_t(cell);
}

static void SetMode(uint8_t number) {
  const ModeInfo* mode = (number & 0x7F) == VideoBiosState.Withheld ? nullptr : FindBiosMode(number & 0x7F);
  if (!mode) return;   // a mode this card does not know changes nothing
  PcTrace("mode %02Xh", mode->Number);
  ProgramMode(*mode, !(number & 0x80));
  VideoBiosState.CursorRow = VideoBiosState.CursorColumn = 0;
  VideoBiosState.CursorShape = 0x0607;
  ProgramCursor();
}

static void SetPaletteRegisters(const uint8_t* block) {
  for (int i = 0; i < 16; ++i) Vga.Attr[i] = block[i] & 0x3F;
  Vga.Attr[0x11] = block[16];
}

// The DAC index wraps after entry 255, as it does when the same block is written to 3C9h.
static void BiosSetDacBlock(uint16_t first, uint16_t count, const uint8_t* block) {
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = Vga.Dac[(first + i) & 0xFF];
    for (int c = 0; c < 3; ++c) entry[c] = block[i * 3 + c] & 0x3F;
  }
}

static void BiosFontAddress(Regs& regs) {
  uint16_t offset, height;
  // clang-format off
  switch (regs.BH()) {
    case 0x02: offset = RomFont8x14; height = 14; break;
    case 0x03: offset = RomFont8x8; height = 8; break;
    case 0x04: offset = RomFont8x8 + 128 * 8; height = 8; break;
    case 0x06: offset = RomFont8x16; height = 16; break;
    default: return;
  }
  // clang-format on
  regs.ES = RomSegment;
  regs.BP = offset;
  regs.CX = height;
  regs.SetDL(uint8_t(Vga.Mode->Rows - 1));
}

static void Palette(Regs& regs, const uint8_t* block) {
  if (regs.AL() == 0x02 && block) SetPaletteRegisters(block);
  if (regs.AL() == 0x12 && block) BiosSetDacBlock(regs.BX, regs.CX, block);
}

static void Dispatch(Regs& regs, const uint8_t* block) {
  ++VideoBiosState.Calls;
  if (Vga.Model->Bios && Vga.Model->Bios(regs)) return;
  // clang-format off
  switch (regs.AH()) {
    case 0x00: SetMode(regs.AL()); break;
    case 0x01: VideoBiosState.CursorShape = regs.CX; ProgramCursor(); break;
    case 0x02:
      if (regs.BH() != 0) break;
      VideoBiosState.CursorRow = regs.DH();
      VideoBiosState.CursorColumn = regs.DL();
      ProgramCursor();
      break;
    case 0x03:
      regs.SetDH(VideoBiosState.CursorRow);
      regs.SetDL(VideoBiosState.CursorColumn);
      regs.CX = VideoBiosState.CursorShape;
      break;
    case 0x0F:
      regs.SetAL(Vga.Mode->Number);
      regs.SetAH(Vga.Mode->Columns);
      regs.SetBH(0);
      break;
    case 0x10: Palette(regs, block); break;
    case 0x11:
      if (regs.AL() == 0x30) BiosFontAddress(regs);
      break;
    default: break;
  }
  // clang-format on
}

void Int10(Regs& regs) {
  // The table of AX=1002h and AX=1012h is in the PC's memory at ES:DX.
  uint8_t table[256 * 3];
  const uint8_t* block = nullptr;
  if (regs.AX == 0x1002 || regs.AX == 0x1012) {
    uint32_t bytes = regs.AX == 0x1002 ? 17 : (regs.CX > 256 ? 256 : regs.CX) * 3u;
    FarReadBlock(table, regs.ES, regs.DX, bytes);
    block = table;
    if (regs.AX == 0x1012 && regs.CX > 256) {
      Regs shorter = regs;
      shorter.CX = 256;
      Dispatch(shorter, block);
      return;
    }
  }
  Dispatch(regs, block);
}

void Int10Block(Regs& regs, const uint8_t* block) { Dispatch(regs, block); }

uint32_t BiosCallCount() { return VideoBiosState.Calls; }

void VideoBiosReset() { VideoBiosState = VideoBiosRecord{}; }

void VideoBiosWithhold(uint8_t mode) { VideoBiosState.Withheld = mode; }

void PowerOnCursor(uint8_t row) {
  VideoBiosState.CursorRow = row;
  VideoBiosState.CursorColumn = 0;
  ProgramCursor();
}
