// The CPU's windows onto video memory: the graphics window at A000h, the colour text window at
// B800h (both decoded through graphics controller 06h), and the video BIOS ROM at C000h.
// Layouts: chained (sequencer 04h bit 3) one byte per pixel from the bank base, reaching the
// planes the map mask enables (the write modes and bit mask act only in the planar layout);
// planar with the latches and write modes; odd/even text memory from the text base.
#include <cstring>

#include "pc/memory.h"
#include "pc/video/vga.h"

constexpr uint32_t WindowA = 0xA0000;
constexpr uint32_t WindowText = 0xB8000;

static bool Chained() { return Vga.Seq[4] & 0x08; }
static bool OddEven() { return !(Vga.Gfx[6] & 0x01); }
static uint8_t MemoryMap() { return (Vga.Gfx[6] >> 2) & 3; }

static uint8_t ReadVram(uint32_t at) { return at < Vga.Vram.size() ? Vga.Vram[at] : 0xFF; }
static void WriteVram(uint32_t at, uint8_t value) {
  if (at < Vga.Vram.size()) Vga.Vram[at] = value;
}

static uint8_t Rotate(uint8_t value) {
  int count = Vga.Gfx[3] & 7;
  return uint8_t((value >> count) | (value << ((8 - count) & 7)));
}

// Planar read: loads the four latches, then read mode 0 gives the selected plane and read mode 1
// the colour-compare bits.
static uint8_t ReadPlanar(uint32_t offset) {
  uint32_t at = (Vga.ReadBase + offset) * 4;
  for (int plane = 0; plane < 4; ++plane) Vga.Latch[plane] = ReadVram(at + plane);
  if (!(Vga.Gfx[5] & 0x08)) return Vga.Latch[Vga.Gfx[4] & 3];
  uint8_t match = 0xFF;
  for (int plane = 0; plane < 4; ++plane) {
    if (!(Vga.Gfx[7] >> plane & 1)) continue;
    uint8_t want = (Vga.Gfx[2] >> plane & 1) ? 0xFF : 0x00;
    match &= uint8_t(~(Vga.Latch[plane] ^ want));
  }
  return match;
}

static uint8_t Combine(uint8_t data, uint8_t latch) {
  switch ((Vga.Gfx[3] >> 3) & 3) {
    case 1: return data & latch;
    case 2: return data | latch;
    case 3: return data ^ latch;
    default: return data;
  }
}

// Planar write through the write mode, the logical function, the bit mask and the map mask.
static void WritePlanar(uint32_t offset, uint8_t value) {
  uint32_t at = (Vga.WriteBase + offset) * 4;
  int mode = Vga.Gfx[5] & 3;
  uint8_t rotated = Rotate(value);
  uint8_t mask = mode == 3 ? uint8_t(Vga.Gfx[8] & rotated) : Vga.Gfx[8];
  for (int plane = 0; plane < 4; ++plane) {
    if (!(Vga.Seq[2] >> plane & 1)) continue;
    uint8_t latch = Vga.Latch[plane];
    uint8_t setReset = (Vga.Gfx[0] >> plane & 1) ? 0xFF : 0x00;
    uint8_t data;
    if (mode == 1) {
      WriteVram(at + plane, latch);
      continue;
    } else if (mode == 2) {
      data = (value >> plane & 1) ? 0xFF : 0x00;
    } else if (mode == 3) {
      data = setReset;
    } else {
      data = (Vga.Gfx[1] >> plane & 1) ? setReset : rotated;
    }
    data = Combine(data, latch);
    WriteVram(at + plane, uint8_t((data & mask) | (latch & ~mask)));
  }
}

static uint8_t WindowRead(uint32_t offset) {
  if (Chained()) return ReadVram(Vga.ReadBase + offset);
  if (OddEven()) return ReadVram(Vga.TextBase + offset);
  return ReadPlanar(offset);
}

static void WindowWrite(uint32_t offset, uint8_t value) {
  if (Chained()) {
    uint32_t at = Vga.WriteBase + offset;
    if (Vga.Seq[2] >> (at & 3) & 1) WriteVram(at, value);
  } else if (OddEven()) {
    WriteVram(Vga.TextBase + offset, value);
  } else {
    WritePlanar(offset, value);
  }
}

// The window offset of a linear address, or false when the memory map does not decode it.
static bool WindowOffset(uint32_t linear, uint32_t& offset) {
  uint8_t map = MemoryMap();
  if (linear < WindowText) {
    offset = linear - WindowA;
    return map <= 1;
  }
  offset = map == 0 ? linear - WindowA : linear - WindowText;
  return map == 0 || map == 3;
}

static uint8_t VideoRead(uint32_t linear) {
  uint32_t offset;
  return WindowOffset(linear, offset) ? WindowRead(offset) : 0xFF;
}

static void VideoWrite(uint32_t linear, uint8_t value) {
  uint32_t offset;
  ++Vga.VramWrites;
  if (WindowOffset(linear, offset)) WindowWrite(offset, value);
}

// Whole runs: one copy in the chained layout and in text modes, one strided pass per plane in the
// planar one when the write state is the plain one the BIOS leaves (write mode 0, no set/reset,
// no rotation or function, all bit-mask bits).
static void VideoWriteBlock(uint32_t linear, const uint8_t* source, uint32_t count) {
  uint32_t offset;
  ++Vga.VramWrites;
  if (!WindowOffset(linear, offset)) return;
  if (!Chained() && OddEven()) {
    uint32_t at = Vga.TextBase + offset;
    if (at + count <= Vga.Vram.size()) {
      std::memcpy(&Vga.Vram[at], source, count);
      return;
    }
  } else if (Chained() && (Vga.Seq[2] & 0x0F) == 0x0F) {
    uint32_t at = Vga.WriteBase + offset;
    if (at + count <= Vga.Vram.size()) {
      std::memcpy(&Vga.Vram[at], source, count);
      return;
    }
  } else if (!Chained() && !OddEven() && (Vga.Gfx[5] & 3) == 0 && (Vga.Gfx[1] & 0x0F) == 0 && Vga.Gfx[3] == 0 &&
             Vga.Gfx[8] == 0xFF) {
    uint32_t at = (Vga.WriteBase + offset) * 4;
    if (at + count * 4 <= Vga.Vram.size()) {
      for (int plane = 0; plane < 4; ++plane) {
        if (!(Vga.Seq[2] >> plane & 1)) continue;
        uint8_t* to = &Vga.Vram[at + plane];
        for (uint32_t i = 0; i < count; ++i) to[i * 4] = source[i];
      }
      return;
    }
  }
  for (uint32_t i = 0; i < count; ++i) WindowWrite(offset + i, source[i]);
}

static void VideoReadBlock(uint32_t linear, uint8_t* destination, uint32_t count) {
  uint32_t offset;
  if (!WindowOffset(linear, offset)) {
    std::memset(destination, 0xFF, count);
    return;
  }
  uint32_t at = Vga.ReadBase + offset;
  if (Chained() && at + count <= Vga.Vram.size()) {
    std::memcpy(destination, &Vga.Vram[at], count);
    return;
  }
  at = Vga.TextBase + offset;
  if (!Chained() && OddEven() && at + count <= Vga.Vram.size()) {
    std::memcpy(destination, &Vga.Vram[at], count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) destination[i] = WindowRead(offset + i);
}

static uint8_t RomRead(uint32_t linear) { return Vga.Rom[linear - 0xC0000]; }

static void RomReadBlock(uint32_t linear, uint8_t* destination, uint32_t count) {
  std::memcpy(destination, &Vga.Rom[linear - 0xC0000], count);
}

void VgaWindowsReset() {
  MapRegion(MemoryRegion{WindowA, WindowA + 0x10000, VideoRead, VideoWrite, VideoReadBlock, VideoWriteBlock});
  MapRegion(MemoryRegion{WindowText, WindowText + 0x8000, VideoRead, VideoWrite, VideoReadBlock, VideoWriteBlock});
  MapRegion(MemoryRegion{0xC0000, 0xC0000 + sizeof Vga.Rom, RomRead, nullptr, RomReadBlock, nullptr});
}

void DecodeBanks() {
  if (Vga.Model && Vga.Model->Decode) Vga.Model->Decode();
}
