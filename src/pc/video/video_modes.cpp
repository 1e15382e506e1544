// The BIOS modes every model has, and a mode set: the standard register values of each kind of
// mode, the default palettes, cleared video memory, then the chipset's own settings.
#include <algorithm>
#include <cstring>

#include "pc/video/vga.h"

static constexpr ModeInfo StandardModes[] = {
    {0x03, ModeKind::Text, 640, 400, 80, 25, 16},   {0x1C, ModeKind::Text, 1056, 400, 132, 25, 16},
    {0x1D, ModeKind::Text, 1056, 352, 132, 44, 8},  {0x10, ModeKind::Planar, 640, 350, 80, 25, 14},
    {0x12, ModeKind::Planar, 640, 480, 80, 30, 16}, {0x13, ModeKind::Chained, 320, 200, 40, 25, 8},
};

// Palette registers of the text and 16-colour modes: the 16 text colours in the EGA set.
static constexpr uint8_t TextPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                            0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The memory a mode's screen needs.
static uint32_t ModeBytes(const ModeInfo& mode) {
  if (mode.Kind == ModeKind::Chained) return uint32_t(mode.Width) * mode.Height;
  if (mode.Kind == ModeKind::Planar) return uint32_t(mode.Width / 8) * mode.Height * 4;
  return uint32_t(mode.Columns) * mode.Rows * 2;
}

const ModeInfo* FindBiosMode(uint8_t number) {
  const ModeInfo* found = nullptr;
  for (const ModeInfo& mode : StandardModes)
    if (mode.Number == number) found = &mode;
  for (int i = 0; !found && i < Vga.Model->ModeCount; ++i)
    if (Vga.Model->Modes[i].Number == number) found = &Vga.Model->Modes[i];
  if (found && ModeBytes(*found) > Vga.Vram.size()) return nullptr;   // too little memory for it
  return found;
}

static void ProgramText(const ModeInfo& mode) {
  Vga.Seq[1] = 0x01;
  Vga.Seq[2] = 0x03;
  Vga.Seq[4] = 0x02;
  Vga.Gfx[5] = 0x10;
  Vga.Gfx[6] = 0x0E;
  Vga.Attr[0x10] = 0x0C;
  Vga.Crtc[0x09] = uint8_t(mode.CellHeight - 1);
}

static void ProgramPlanar() {
  Vga.Seq[1] = 0x01;
  Vga.Seq[2] = 0x0F;
  Vga.Seq[4] = 0x06;
  Vga.Gfx[5] = 0x00;
  Vga.Gfx[6] = 0x05;
  Vga.Attr[0x10] = 0x01;
}

static void ProgramChained() {
  Vga.Seq[1] = 0x01;
  Vga.Seq[2] = 0x0F;
  Vga.Seq[4] = 0x0E;
  Vga.Gfx[5] = 0x40;
  Vga.Gfx[6] = 0x05;
  Vga.Attr[0x10] = 0x41;
}

// The DAC and palette registers a mode set loads.
static void LoadDefaultPalettes(const ModeInfo& mode) {
  for (int i = 0; i < 16; ++i) Vga.Attr[i] = mode.Kind == ModeKind::Chained ? uint8_t(i) : TextPalette[i];
  Vga.Attr[0x11] = 0;
  Vga.Attr[0x12] = 0x0F;
  Vga.Attr[0x13] = 0;
  Vga.Attr[0x14] = 0;
  if (mode.Kind == ModeKind::Chained) {
    DefaultDac256(Vga.Dac);
  } else {
    for (int i = 0; i < 256; ++i) EgaDacEntry(uint8_t(i & 0x3F), Vga.Dac[i]);
  }
  Vga.PixelMask = 0xFF;
}

// The memory a mode set clears: all that the mode's window reaches, whole 64 KB banks of it in
// the chained modes (the screen rounded up, at least the window), the window's 64 KB of each
// plane in the planar ones, and the 32 KB text window. Memory past it keeps what it held, as on
// the card, since no screen of the mode shows it.
static size_t ClearedBytes(const ModeInfo& mode) {
  size_t bytes = 0x8000;
  if (mode.Kind == ModeKind::Planar) bytes = 0x10000 * 4;
  if (mode.Kind == ModeKind::Chained) bytes = std::max<size_t>((ModeBytes(mode) + 0xFFFF) & ~size_t(0xFFFF), 0x10000);
  return std::min(bytes, Vga.Vram.size());
}

// Graphics modes clear to 0 (one fill for all four planes, which are interleaved); text modes to
// blank cells, space with attribute 07h, written eight bytes at a time.
static void ClearVram(const ModeInfo& mode) {
  size_t bytes = ClearedBytes(mode);
  uint8_t* vram = Vga.Vram.data();
  if (mode.Kind != ModeKind::Text) {
    std::memset(vram, 0, bytes);
    return;
  }
  constexpr uint64_t blanks = 0x0720072007200720ull;   // little-endian: 20h 07h 20h 07h ...
  size_t at = 0;
  for (; at + 8 <= bytes; at += 8) std::memcpy(vram + at, &blanks, 8);
  std::memcpy(vram + at, &blanks, bytes - at);
}

void ProgramMode(const ModeInfo& mode, bool clear) {
  Vga.Mode = &mode;
  for (uint8_t& reg : Vga.Gfx) reg = 0;
  Vga.Gfx[7] = 0x0F;
  Vga.Gfx[8] = 0xFF;
  Vga.Seq[0] = 0x03;
  Vga.Seq[3] = 0x00;
  for (uint8_t& reg : Vga.Crtc) reg = 0;
  switch (mode.Kind) {
    case ModeKind::Text: ProgramText(mode); break;
    case ModeKind::Planar: ProgramPlanar(); break;
    case ModeKind::Chained: ProgramChained(); break;
  }
  // bit 0 colour addresses, bit 1 RAM enabled, bit 5 high page, bits 6-7 sync polarity
  Vga.Misc = mode.Kind == ModeKind::Text ? 0x67 : mode.Height == 350 ? 0xA3 : 0xE3;
  LoadDefaultPalettes(mode);
  Vga.AttrData = false;
  if (clear) ClearVram(mode);
  ++Vga.VramWrites;
  if (Vga.Model->ModeSet) Vga.Model->ModeSet(mode);
  DecodeBanks();
}
