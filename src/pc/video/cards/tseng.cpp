// Tseng Labs ET3000 and ET4000.
//   3CDh segment select, readable.  ET3000: bits 0-2 write segment, bits 3-5 read segment,
//        bits 6-7 segment size (01 = 64 KB).  ET4000: bits 0-3 write segment, bits 4-7 read segment.
//   CRTC 33h (ET4000) extended start address: bits 0-3 read and write, bits 4-7 read 0.
// The ET4000's key (03h to 3BFh, A0h to 3D8h) unlocks extensions that this model keeps unlocked,
// so those two ports are left undecoded.
#include <iterator>

#include "pc/ports.h"
#include "pc/video/cards/models.h"

struct TsengRecord {
  uint8_t Segment = 0;
  uint8_t Crtc33 = 0;
};
static TsengRecord Tseng;

static uint8_t SegmentIn(uint16_t) { return Tseng.Segment; }
static void SegmentOut(uint16_t, uint8_t value) {
  Tseng.Segment = value;
  DecodeBanks();
}

static void TsengReset() {
  Tseng = TsengRecord{};
  MapPort(0x3CD, PortHandler{SegmentIn, SegmentOut});
}

static void Et3000Decode() {
  Vga.WriteBase = uint32_t(Tseng.Segment & 0x07) << 16;
  Vga.ReadBase = uint32_t(Tseng.Segment >> 3 & 0x07) << 16;
}

static void Et4000Decode() {
  Vga.WriteBase = uint32_t(Tseng.Segment & 0x0F) << 16;
  Vga.ReadBase = uint32_t(Tseng.Segment >> 4) << 16;
}

static uint8_t Et4000ReadCrtc(uint8_t index) { return index == 0x33 ? Tseng.Crtc33 : 0x00; }
static void Et4000WriteCrtc(uint8_t index, uint8_t value) {
  if (index == 0x33) Tseng.Crtc33 = value & 0x0F;
}

static void Et3000ModeSet(const ModeInfo&) { Tseng.Segment = 0x40; }
static void Et4000ModeSet(const ModeInfo&) {
  Tseng.Segment = 0x00;
  Tseng.Crtc33 = 0x00;
}

static constexpr ModeInfo Et4000Modes[] = {
    {0x2E, ModeKind::Chained, 640, 480, 80, 30, 16},
    {0x30, ModeKind::Chained, 800, 600, 100, 37, 16},
    {0x38, ModeKind::Chained, 1024, 768, 128, 48, 16},
};

const ChipsetModel Et3000Model = {
    .Kind = CardKind::Et3000,
    .Signature = {'V', 'G'},
    .Reset = TsengReset,
    .Decode = Et3000Decode,
    .ModeSet = Et3000ModeSet,
};

const ChipsetModel Et4000Model = {
    .Kind = CardKind::Et4000,
    .Signature = {'V', 'G'},
    .Reset = TsengReset,
    .ReadCrtc = Et4000ReadCrtc,
    .WriteCrtc = Et4000WriteCrtc,
    .Decode = Et4000Decode,
    .ModeSet = Et4000ModeSet,
    .Modes = Et4000Modes,
    .ModeCount = int(std::size(Et4000Modes)),
};
