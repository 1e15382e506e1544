// Pixels and rows on the three screen layouts: banked one byte per pixel (256-colour SuperVGA
// modes), linear (13h) and four planes of eight pixels per byte (10h, 12h).
#include "display/pixels.h"

#include <cstring>

#include "display/chipset.h"
#include "display/mode_set.h"
#include "display/modes.h"
#include "display/registers.h"
#include "pc/far_memory.h"

constexpr uint16_t Window = 0xA000;

static void SelectReadPlane(uint8_t plane);
static void WritePlanarRow(int16_t count, int16_t y, const uint8_t* pixels);
static void WriteBankedRow(int16_t count, int16_t y, const uint8_t* pixels);
static void ReadPlanarRow(int16_t y, uint8_t* destination);
static void ReadBankedRow(int16_t count, int16_t y, uint8_t* destination);

static bool IsPlanar() { return VideoState.ModeNumber == Mode640x350x16 || VideoState.ModeNumber == Mode640x480x16; }

static void UseBankOf(uint32_t address) {
  int16_t bank = int16_t(address >> 16);
  if (bank != ChipsetState.CurrentBank) SelectBank(bank);
}

// Planar pixel x, y: its byte in every plane and its bit (leftmost pixel at bit 7).
static uint16_t PlanarOffset(int16_t x, int16_t y) { return uint16_t(y * 80 + (x >> 3)); }
static uint8_t PlanarBit(int16_t x) { return uint8_t(0x80 >> (x & 7)); }

// One planar pixel in write mode 0: the read loads the latches, the bit mask (GR 08h) keeps the
// byte's other seven pixels from them, and the map mask picks the planes that get a 1 and then
// those that get a 0. Map mask and bit mask are put back to all planes and all bits.
static void PutPlanarPixel(int16_t x, int16_t y, uint8_t colour) {
  uint16_t offset = PlanarOffset(x, y);
  WriteIndexed(GraphicsPort, 0x08, PlanarBit(x));
  FarRead8(Window, offset);
  WriteIndexed(SequencerPort, 0x02, uint8_t(colour & 0x0F));
  FarWrite8(Window, offset, 0xFF);
  WriteIndexed(SequencerPort, 0x02, uint8_t(~colour & 0x0F));
  FarWrite8(Window, offset, 0x00);
  WriteIndexed(SequencerPort, 0x02, 0x0F);
  WriteIndexed(GraphicsPort, 0x08, 0xFF);
}

static uint8_t GetPlanarPixel(int16_t x, int16_t y) {
  uint16_t offset = PlanarOffset(x, y);
  uint8_t bit = PlanarBit(x), colour = 0;
  for (uint8_t plane = 0; plane < 4; ++plane) {
    SelectReadPlane(plane);
    if (FarRead8(Window, offset) & bit) colour = uint8_t(colour | 1 << plane);
  }
  return colour;
}

void PutPixel(int16_t x, int16_t y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= int16_t(VideoState.ModeWidth) || y >= int16_t(VideoState.ModeHeight)) return;
  if (IsPlanar()) return PutPlanarPixel(x, y, colour);
  uint32_t address = uint32_t(y) * VideoState.ModeWidth + uint32_t(x);
  UseBankOf(address);
  FarWrite8(Window, uint16_t(address), colour);
}

uint8_t GetPixel(int16_t x, int16_t y) {
  if (IsPlanar()) return GetPlanarPixel(x, y);
  uint32_t address = uint32_t(int32_t(y) * int32_t(VideoState.ModeWidth) + x);
  UseBankOf(address);
  return FarRead8(Window, uint16_t(address));
}

// The row's screen line inside the mode: 16-colour rows at y, 256-colour rows at y + OffsetY.
static bool LineInside(int32_t line, int32_t height) { return line >= 0 && line < height; }

static int16_t Clip(int16_t count, int16_t limit) { return count > limit ? limit : count; }

void WriteRow(int16_t count, int16_t y, const uint8_t* pixels) {
  if (count < 0) return;
  switch (VideoState.ModeNumber) {
    case Mode640x350x16:
      if (LineInside(y, 350)) WritePlanarRow(Clip(count, 640), y, pixels);
      break;
    case Mode640x480x16:
      if (LineInside(y, 480)) WritePlanarRow(Clip(count, 640), y, pixels);
      break;
    case Mode320x200x256: {
      int32_t line = int32_t(y) + VideoState.OffsetY;
      if (LineInside(line, 200))
        FarWriteBlock(Window, uint16_t(line * 320 + VideoState.OffsetX), pixels, uint32_t(Clip(count, 320)));
      break;
    }
    default: WriteBankedRow(count, y, pixels); break;
  }
}

void ReadRow(int16_t count, int16_t y, uint8_t* destination) {
  switch (VideoState.ModeNumber) {
    case Mode640x350x16:
    case Mode640x480x16: ReadPlanarRow(y, destination); break;
    case Mode320x200x256:
      if (count > 0)
        FarReadBlock(destination, Window, uint16_t((y + VideoState.OffsetY) * 320 + VideoState.OffsetX),
                     uint32_t(count));
      break;
    default: ReadBankedRow(count, y, destination); break;
  }
}

// Copies count bytes between a row and video memory from a linear address on, one block per bank
// segment, selecting a bank only when it changes.
template <typename Copy>
static void CopyBanked(uint32_t address, int16_t count, Copy copy) {
  uint32_t done = 0, total = uint32_t(count);
  while (done < total) {
    UseBankOf(address);
    uint32_t room = 0x10000u - (address & 0xFFFF);
    uint32_t run = total - done < room ? total - done : room;
    copy(uint16_t(address), done, run);
    address += run;
    done += run;
  }
}

static uint32_t BankedAddress(int16_t y) {
  return uint32_t(int32_t(y) + VideoState.OffsetY) * VideoState.ModeWidth + uint32_t(VideoState.OffsetX);
}

static void WriteBankedRow(int16_t count, int16_t y, const uint8_t* pixels) {
  if (count < 0) return;
  count = Clip(count, int16_t(VideoState.ModeWidth));
  if (!LineInside(int32_t(y) + VideoState.OffsetY, VideoState.ModeHeight)) return;
  CopyBanked(BankedAddress(y), count, [pixels](uint16_t offset, uint32_t from, uint32_t run) {
    FarWriteBlock(Window, offset, pixels + from, run);
  });
}

static void ReadBankedRow(int16_t count, int16_t y, uint8_t* destination) {
  if (count <= 0) return;
  CopyBanked(BankedAddress(y), count, [destination](uint16_t offset, uint32_t from, uint32_t run) {
    FarReadBlock(destination + from, Window, offset, run);
  });
}

// Eight pixels' bit k gathered into one plane byte, the first pixel at bit 7: the byte-reversed
// load puts pixel 0 in the top byte, and the multiply moves bit 0 of byte j to bit 56 + j.
static uint8_t PackPlane(const uint8_t* eight, int plane) {
  uint64_t bytes;
  std::memcpy(&bytes, eight, 8);
  bytes = __builtin_bswap64(bytes);
  uint64_t bits = (bytes >> plane) & 0x0101010101010101ull;
  return uint8_t((bits * 0x0102040810204080ull) >> 56);
}

static void WritePlanarRow(int16_t count, int16_t y, const uint8_t* pixels) {
  uint8_t row[640] = {};   // pixels at or beyond the count are colour 0
  if (count > 0) std::memcpy(row, pixels, size_t(count > 640 ? 640 : count));
  uint8_t planes[4][80];
  for (int column = 0; column < 80; ++column)
    for (int plane = 0; plane < 4; ++plane) planes[plane][column] = PackPlane(row + column * 8, plane);
  for (int plane = 0; plane < 4; ++plane) {
    WriteIndexed(SequencerPort, 0x02, uint8_t(1 << plane));
    FarWriteBlock(Window, uint16_t(y * 80), planes[plane], 80);
  }
}

// A plane byte spread to eight pixel bytes, bit 7 into the first: the table's entry for b.
static constexpr uint64_t SpreadOf(uint8_t b) {
  uint64_t spread = 0;
  for (int n = 0; n < 8; ++n)
    if (b & (0x80 >> n)) spread |= uint64_t(1) << (8 * n);
  return spread;
}

struct SpreadTable {
  uint64_t Entries[256];
  constexpr SpreadTable() : Entries() {
    for (int b = 0; b < 256; ++b) Entries[b] = SpreadOf(uint8_t(b));
  }
};
static constexpr SpreadTable Spread;

static void ReadPlanarRow(int16_t y, uint8_t* destination) {
  std::memset(destination, 0, 640);
  uint8_t plane[80];
  for (uint8_t k = 0; k < 4; ++k) {
    SelectReadPlane(k);
    FarReadBlock(plane, Window, uint16_t(y * 80), 80);
    for (int column = 0; column < 80; ++column) {
      uint64_t eight;
      std::memcpy(&eight, destination + column * 8, 8);
      eight |= Spread.Entries[plane[column]] << k;
      std::memcpy(destination + column * 8, &eight, 8);
    }
  }
}

static void SelectReadPlane(uint8_t plane) {
  PortOut8(GraphicsPort, 0x04);
  PortOut8(GraphicsPort + 1, plane);
}
