// What the monitor shows: the card's memory and registers turned into colour indexes and their
// palette (or RGB) at the mode's own resolution, and the text of a text screen.
#include "pc/screen.h"

#include <algorithm>
#include <cstring>

#include "pc/video/fonts.h"
#include "pc/video/vga.h"

// The DAC entry a 4-bit attribute colour reaches through its palette register and colour select.
static uint8_t AttributeToDac(uint8_t colour) {
  uint8_t code = Vga.Attr[colour & 0x0F] & 0x3F;
  uint8_t select = Vga.Attr[0x14];
  if (Vga.Attr[0x10] & 0x80) code = uint8_t((code & 0x0F) | (select & 0x03) << 4);
  return uint8_t(code | (select & 0x0C) << 4);
}

static void PutDac(uint8_t* rgb, uint8_t entry) {
  const uint8_t* dac = Vga.Dac[entry & Vga.PixelMask];
  rgb[0] = Widen(dac[0]);
  rgb[1] = Widen(dac[1]);
  rgb[2] = Widen(dac[2]);
}

// Text and 16-colour modes: index c is attribute colour c, shown through its palette register
// with the colour planes enable masks it with.
static void AttributePalette(IndexedScreen& screen, uint8_t enable) {
  screen.Colours = 16;
  for (int colour = 0; colour < 16; ++colour) PutDac(screen.Palette[colour], AttributeToDac(uint8_t(colour & enable)));
}

static uint8_t VramAt(uint32_t at) { return at < Vga.Vram.size() ? Vga.Vram[at] : 0; }

// 256-colour modes: the index is the byte in video memory (0 past its end), the colour the DAC's.
// The pixels are taken from video memory whole rather than cleared first and copied over.
static void ChainedPalette(IndexedScreen& screen) {
  screen.Colours = 256;
  for (int value = 0; value < 256; ++value) PutDac(screen.Palette[value], uint8_t(value));
}

static void RenderChained(IndexedScreen& screen, size_t pixels) {
  ChainedPalette(screen);
  const size_t shown = std::min(pixels, Vga.Vram.size());
  screen.Pixels.assign(Vga.Vram.begin(), Vga.Vram.begin() + long(shown));
  screen.Pixels.resize(pixels, 0);
}

// Pixel x of a scan line: bit 7 - (x mod 8) of byte x / 8 in each plane; plane k gives colour
// bit k. Eight pixels at a time: each plane byte spreads to one bit of eight pixel bytes.
static void RenderPlanar(IndexedScreen& screen) {
  AttributePalette(screen, Vga.Attr[0x12] & 0x0F);
  uint64_t spread[256];
  for (int bits = 0; bits < 256; ++bits) {
    spread[bits] = 0;
    for (int i = 0; i < 8; ++i) spread[bits] |= uint64_t(bits >> (7 - i) & 1) << (i * 8);
  }
  uint8_t* out = screen.Pixels.data();
  uint32_t bytes = uint32_t(screen.Width / 8) * uint32_t(screen.Height);
  for (uint32_t offset = 0; offset < bytes; ++offset, out += 8) {
    uint32_t at = offset * 4;
    uint64_t eight =
        spread[VramAt(at)] | spread[VramAt(at + 1)] << 1 | spread[VramAt(at + 2)] << 2 | spread[VramAt(at + 3)] << 3;
    std::memcpy(out, &eight, 8);   // little-endian: pixel i is byte i
  }
}

static const uint8_t* FontFor(uint8_t height) {
  if (height == 8) return Font8x8;
  return height == 14 ? Font8x14 : Font8x16;
}

// Whether a scan line of the cell holding the cursor shows it.
static bool CursorLine(int line) {
  if (Vga.Crtc[0x0A] & 0x20) return false;
  return line >= (Vga.Crtc[0x0A] & 0x1F) && line <= (Vga.Crtc[0x0B] & 0x1F);
}

// A glyph line's eight bits as eight bytes, each FFh where its bit is set; the leftmost pixel is
// bit 7 and byte 0 (little-endian).
struct GlyphSpread {
  uint64_t Bytes[256] = {};
  constexpr GlyphSpread() {
    for (int bits = 0; bits < 256; ++bits)
      for (int i = 0; i < 8; ++i)
        if (bits >> (7 - i) & 1) Bytes[bits] |= uint64_t(0xFF) << (i * 8);
  }
};
static constexpr GlyphSpread Spread;

// One character cell, a scan line's eight pixels at a time. With blinking enabled (attribute mode
// bit 3) bit 7 of the attribute is the blink bit, and blinking characters are shown steadily.
static void RenderCell(IndexedScreen& screen, int row, int column, bool cursor) {
  const ModeInfo& mode = *Vga.Mode;
  uint32_t at = (uint32_t(row) * mode.Columns + column) * 2;
  uint8_t code = VramAt(at), attribute = VramAt(at + 1);
  const uint64_t fore = 0x0101010101010101ull * (attribute & 0x0F);
  const uint64_t back = 0x0101010101010101ull * ((Vga.Attr[0x10] & 0x08) ? (attribute >> 4) & 7 : attribute >> 4);
  const uint8_t* glyph = FontFor(mode.CellHeight) + code * mode.CellHeight;
  for (int line = 0; line < mode.CellHeight; ++line) {
    const uint64_t set = Spread.Bytes[(cursor && CursorLine(line)) ? 0xFF : glyph[line]];
    const uint64_t eight = (fore & set) | (back & ~set);
    std::memcpy(&screen.Pixels[(size_t(row) * mode.CellHeight + line) * screen.Width + column * 8], &eight, 8);
  }
}

static void RenderTextMode(IndexedScreen& screen) {
  AttributePalette(screen, 0x0F);
  const ModeInfo& mode = *Vga.Mode;
  int cursor = Vga.Crtc[0x0E] << 8 | Vga.Crtc[0x0F];
  for (int row = 0; row < mode.Rows; ++row)
    for (int column = 0; column < mode.Columns; ++column)
      RenderCell(screen, row, column, row * mode.Columns + column == cursor);
}

// A 256-colour screen on show that video memory holds whole.
static bool ChainedInVram(const ModeInfo& mode) {
  return mode.Kind == ModeKind::Chained && !(Vga.Seq[1] & 0x20) &&
         size_t(mode.Width) * size_t(mode.Height) <= Vga.Vram.size();
}

static void StartScreen(IndexedScreen& screen, const ModeInfo& mode) {
  screen.Width = mode.Width;
  screen.Height = mode.Height;
  std::memset(screen.Palette, 0, sizeof screen.Palette);
  screen.Colours = 1;
}

IndexedView ViewIndexed(IndexedScreen& storage) {
  const ModeInfo& mode = *Vga.Mode;
  if (!ChainedInVram(mode)) {
    RenderIndexed(storage);
    return IndexedView{&storage, storage.Pixels.data()};
  }
  StartScreen(storage, mode);
  ChainedPalette(storage);
  return IndexedView{&storage, Vga.Vram.data()};
}

void RenderIndexed(IndexedScreen& screen) {
  const ModeInfo& mode = *Vga.Mode;
  StartScreen(screen, mode);
  const size_t pixels = size_t(mode.Width) * mode.Height;
  if (mode.Kind == ModeKind::Chained && !(Vga.Seq[1] & 0x20)) return RenderChained(screen, pixels);
  screen.Pixels.assign(pixels, 0);
  if (Vga.Seq[1] & 0x20) return;   // screen off: black
  if (mode.Kind == ModeKind::Text) RenderTextMode(screen);
  else RenderPlanar(screen);
}

void RenderScreen(ScreenImage& image) {
  IndexedScreen screen;
  RenderIndexed(screen);
  image.Width = screen.Width;
  image.Height = screen.Height;
  image.Rgb.resize(screen.Pixels.size() * 3);
  uint8_t* out = image.Rgb.data();
  for (uint8_t index : screen.Pixels) {
    std::memcpy(out, screen.Palette[index], 3);
    out += 3;
  }
}

bool RenderText(std::vector<std::string>& rows) {
  rows.clear();
  const ModeInfo& mode = *Vga.Mode;
  if (mode.Kind != ModeKind::Text) return false;
  for (int row = 0; row < mode.Rows; ++row) {
    std::string line;
    for (int column = 0; column < mode.Columns; ++column) {
      uint8_t code = VramAt((uint32_t(row) * mode.Columns + column) * 2);
      line.push_back(code == 0 ? ' ' : char(code));
    }
    rows.push_back(line);
  }
  return true;
}

uint8_t CurrentBiosMode() { return Vga.Mode->Number; }

ScreenModeInfo CurrentScreenMode() {
  ScreenModeInfo info;
  const ModeInfo* mode = Vga.Mode;
  if (!mode) return info;
  info.Shown = true;
  info.Text = mode->Kind == ModeKind::Text;
  info.Width = mode->Width;
  info.Height = mode->Height;
  info.Columns = mode->Columns;
  info.Rows = mode->Rows;
  info.Colours = mode->Kind == ModeKind::Planar ? 16 : 256;
  return info;
}

bool ScreenHasMode() { return Vga.Mode != nullptr; }

void ScreenRegisters(std::vector<uint8_t>& state) {
  state.clear();
  const auto add = [&](const void* from, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(from);
    state.insert(state.end(), bytes, bytes + size);
  };
  add(Vga.Seq, sizeof Vga.Seq);
  add(Vga.Gfx, sizeof Vga.Gfx);
  add(Vga.Crtc, sizeof Vga.Crtc);
  add(Vga.Attr, sizeof Vga.Attr);
  add(Vga.Dac, sizeof Vga.Dac);
  add(&Vga.PixelMask, 1);
  add(&Vga.Misc, 1);
  add(&Vga.Mode, sizeof Vga.Mode);
}

uint32_t ScreenWrites() { return Vga.VramWrites; }

const uint8_t* ScreenFont8x16() { return Font8x16; }
