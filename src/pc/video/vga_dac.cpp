// The DAC: 256 entries of three 6-bit components.
//   3C6h pixel mask   3C7h write: read index; read: state (00h writing, 03h reading)
//   3C8h write index (readable)   3C9h data: red, green, blue in turn, then the next entry
#include "pc/ports.h"
#include "pc/video/vga.h"

static uint8_t DacIn(uint16_t port) {
  switch (port) {
    case 0x3C6: return Vga.PixelMask;
    case 0x3C7: return Vga.DacReading ? 0x03 : 0x00;
    case 0x3C8: return Vga.DacWriteIndex;
    default: break;
  }
  uint8_t value = Vga.Dac[Vga.DacReadIndex][Vga.DacComponent];
  if (++Vga.DacComponent == 3) {
    Vga.DacComponent = 0;
    ++Vga.DacReadIndex;
  }
  return value;
}

static void DacOut(uint16_t port, uint8_t value) {
  // clang-format off
  switch (port) {
    case 0x3C6: Vga.PixelMask = value; return;
    case 0x3C7: Vga.DacReadIndex = value; Vga.DacComponent = 0; Vga.DacReading = true; return;
    case 0x3C8: Vga.DacWriteIndex = value; Vga.DacComponent = 0; Vga.DacReading = false; return;
    default: break;
  }
  // clang-format on
  Vga.Dac[Vga.DacWriteIndex][Vga.DacComponent] = value & 0x3F;
  if (++Vga.DacComponent == 3) {
    Vga.DacComponent = 0;
    ++Vga.DacWriteIndex;
  }
}

void DacReset() {
  for (auto& entry : Vga.Dac) entry[0] = entry[1] = entry[2] = 0;
  Vga.DacWriteIndex = Vga.DacReadIndex = Vga.DacComponent = 0;
  Vga.DacReading = false;
  Vga.PixelMask = 0xFF;
  MapPorts(0x3C6, 0x3C9, PortHandler{DacIn, DacOut});
}

uint8_t Widen(uint8_t component) { return uint8_t(((component & 0x3F) * 255 + 31) / 63); }

void EgaDacEntry(uint8_t code, uint8_t rgb[3]) {
  // bits 2/1/0: red/green/blue at two thirds; bits 5/4/3: red/green/blue at one third
  rgb[0] = uint8_t(42 * ((code >> 2) & 1) + 21 * ((code >> 5) & 1));
  rgb[1] = uint8_t(42 * ((code >> 1) & 1) + 21 * ((code >> 4) & 1));
  rgb[2] = uint8_t(42 * (code & 1) + 21 * ((code >> 3) & 1));
}

// The 24-step hue circle at one level of brightness and saturation: v[0] is the weakest
// component, v[4] the strongest.
static void HueCircle(uint8_t dac[256][3], int first, const uint8_t v[5]) {
  for (int step = 0; step < 24; ++step) {
    int phase = step / 4, k = step % 4;
    uint8_t rising = v[k], falling = v[4 - k];
    uint8_t* rgb = dac[first + step];
    // clang-format off
    switch (phase) {
      case 0: rgb[0] = rising; rgb[1] = v[0]; rgb[2] = v[4]; break;     // blue to magenta
      case 1: rgb[0] = v[4]; rgb[1] = v[0]; rgb[2] = falling; break;    // magenta to red
      case 2: rgb[0] = v[4]; rgb[1] = rising; rgb[2] = v[0]; break;     // red to yellow
      case 3: rgb[0] = falling; rgb[1] = v[4]; rgb[2] = v[0]; break;    // yellow to green
      case 4: rgb[0] = v[0]; rgb[1] = v[4]; rgb[2] = rising; break;     // green to cyan
      default: rgb[0] = v[0]; rgb[1] = falling; rgb[2] = v[4]; break;   // cyan to blue
    }
    // clang-format on
  }
}

static constexpr uint8_t TextCodes[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
static constexpr uint8_t Greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
static constexpr uint8_t Levels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}, {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28}, {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

void DefaultDac256(uint8_t dac[256][3]) {
  for (int i = 0; i < 16; ++i) EgaDacEntry(TextCodes[i], dac[i]);
  for (int i = 0; i < 16; ++i) dac[16 + i][0] = dac[16 + i][1] = dac[16 + i][2] = Greys[i];
  for (int group = 0; group < 9; ++group) HueCircle(dac, 32 + 24 * group, Levels[group]);
  for (int i = 248; i < 256; ++i) dac[i][0] = dac[i][1] = dac[i][2] = 0;
}
