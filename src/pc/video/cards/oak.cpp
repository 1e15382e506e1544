// Oak Technology: extended registers at 3DEh (index) / 3DFh (data).
//   3DEh index: bits 0-4 the register; reads back with bits 5-7 = 011b, the chip's mark.
//   0Dh memory (read only): bits 7-6 = 00 256 KB, 10 512 KB, 11 1 MB or more.
//   11h segment: bits 0-3 write bank, bits 4-7 read bank.
// The data port reaches whichever register the index selects. The BIOS mode set programs the
// segment register last and leaves its index, 11h, selected, so bank writes made to 3DFh without
// selecting an index land there after any mode set; written while 0Dh is selected (right after
// the detection reads it) they change nothing.
#include "pc/ports.h"
#include "pc/video/cards/models.h"

struct OakRecord {
  uint8_t Index = 0;
  uint8_t Segment = 0;
};
static OakRecord Oak;

static uint8_t MemoryRegister() {
  uint32_t kb = VramBytes() / 1024;
  return kb >= 1024 ? 0xC0 : kb >= 512 ? 0x80 : 0x00;
}

static uint8_t OakIn(uint16_t port) {
  if (port == 0x3DE) return uint8_t(0x60 | Oak.Index);
  if (Oak.Index == 0x0D) return MemoryRegister();
  return Oak.Index == 0x11 ? Oak.Segment : 0x00;
}

static void OakOut(uint16_t port, uint8_t value) {
  if (port == 0x3DE) {
    Oak.Index = value & 0x1F;
  } else if (Oak.Index == 0x11) {
    Oak.Segment = value;
    DecodeBanks();
  }
}

static void OakReset() {
  Oak = OakRecord{};
  MapPorts(0x3DE, 0x3DF, PortHandler{OakIn, OakOut});
}

static void OakDecode() {
  Vga.WriteBase = uint32_t(Oak.Segment & 0x0F) << 16;
  Vga.ReadBase = uint32_t(Oak.Segment >> 4) << 16;
}

static void OakModeSet(const ModeInfo&) {
  Oak.Segment = 0;
  Oak.Index = 0x11;
}

const ChipsetModel OakModel = {
    .Kind = CardKind::Oak,
    .Signature = {'V', 'G'},
    .Reset = OakReset,
    .Decode = OakDecode,
    .ModeSet = OakModeSet,
};
