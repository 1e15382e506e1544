// What the monitor shows: the card's memory and registers turned into an RGB image at the mode's
// own resolution, and the text of a text screen.
#include "pc/screen.h"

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

// The colour each pixel value shows, worked out once per picture.
struct ShownColours {
  uint8_t Rgb[256][3];
};

static uint8_t VramAt(uint32_t at) { return at < Vga.Vram.size() ? Vga.Vram[at] : 0; }

static void RenderChained(ScreenImage& image) {
  ShownColours shown;
  for (int value = 0; value < 256; ++value) PutDac(shown.Rgb[value], uint8_t(value));
  uint8_t* out = image.Rgb.data();
  uint32_t pixels = uint32_t(image.Width) * image.Height;
  for (uint32_t at = 0; at < pixels; ++at, out += 3) {
    const uint8_t* rgb = shown.Rgb[VramAt(at)];
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
  }
}

// Pixel x of a scan line: bit 7 - (x mod 8) of byte x / 8 in each plane; plane k gives colour bit k.
static void RenderPlanar(ScreenImage& image) {
  ShownColours shown;
  uint8_t enable = Vga.Attr[0x12] & 0x0F;
  for (int colour = 0; colour < 16; ++colour) PutDac(shown.Rgb[colour], AttributeToDac(colour & enable));
  uint8_t* out = image.Rgb.data();
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x, out += 3) {
      uint32_t at = (uint32_t(y) * (image.Width / 8) + x / 8) * 4;
      int colour = 0;
      for (int plane = 0; plane < 4; ++plane) colour |= (VramAt(at + plane) >> (7 - x % 8) & 1) << plane;
      const uint8_t* rgb = shown.Rgb[colour];
      out[0] = rgb[0];
      out[1] = rgb[1];
      out[2] = rgb[2];
    }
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

// One character cell. With blinking enabled (attribute mode bit 3) bit 7 of the attribute is the
// blink bit, and blinking characters are shown steadily.
static void RenderCell(ScreenImage& image, int row, int column, bool cursor) {
  const ModeInfo& mode = *Vga.Mode;
  uint32_t at = (uint32_t(row) * mode.Columns + column) * 2;
  uint8_t code = VramAt(at), attribute = VramAt(at + 1);
  uint8_t background = (Vga.Attr[0x10] & 0x08) ? (attribute >> 4) & 7 : attribute >> 4;
  uint8_t fore[3], back[3];
  PutDac(fore, AttributeToDac(attribute & 0x0F));
  PutDac(back, AttributeToDac(background));
  const uint8_t* glyph = FontFor(mode.CellHeight) + code * mode.CellHeight;
  for (int line = 0; line < mode.CellHeight; ++line) {
    uint8_t bits = (cursor && CursorLine(line)) ? 0xFF : glyph[line];
    uint8_t* out = &image.Rgb[((size_t(row) * mode.CellHeight + line) * image.Width + column * 8) * 3];
    for (int bit = 0; bit < 8; ++bit, out += 3) {
      const uint8_t* rgb = (bits >> (7 - bit) & 1) ? fore : back;
      out[0] = rgb[0];
      out[1] = rgb[1];
      out[2] = rgb[2];
    }
  }
}

static void RenderTextMode(ScreenImage& image) {
  const ModeInfo& mode = *Vga.Mode;
  int cursor = Vga.Crtc[0x0E] << 8 | Vga.Crtc[0x0F];
  for (int row = 0; row < mode.Rows; ++row)
    for (int column = 0; column < mode.Columns; ++column)
      RenderCell(image, row, column, row * mode.Columns + column == cursor);
}

void RenderScreen(ScreenImage& image) {
  const ModeInfo& mode = *Vga.Mode;
  image.Width = mode.Width;
  image.Height = mode.Height;
  image.Rgb.assign(size_t(mode.Width) * mode.Height * 3, 0);
  if (Vga.Seq[1] & 0x20) return;   // screen off: black
  switch (mode.Kind) {
    case ModeKind::Text: RenderTextMode(image); break;
    case ModeKind::Planar: RenderPlanar(image); break;
    case ModeKind::Chained: RenderChained(image); break;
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
