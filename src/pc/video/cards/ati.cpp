// ATI: extended registers at 1CEh (index) / 1CFh (data).
//   B2h bank: bits 1-4 the 64 KB bank of the window (reads and writes), bits 0 and 5-7 other settings
//   BBh configuration: bit 5 set with 512 KB of memory or more
// The video BIOS carries "31" at C000:0040.
#include <iterator>

#include "pc/ports.h"
#include "pc/video/cards/models.h"

struct AtiRecord {
  uint8_t Index = 0;
  uint8_t Bank = 0;   // B2h
};
static AtiRecord Ati;

static uint8_t AtiIn(uint16_t port) {
  if (port == 0x1CE) return Ati.Index;
  if (Ati.Index == 0xB2) return Ati.Bank;
  if (Ati.Index == 0xBB) return VramBytes() >= 512 * 1024 ? 0x20 : 0x00;
  return 0x00;
}

static void AtiOut(uint16_t port, uint8_t value) {
  if (port == 0x1CE) {
    Ati.Index = value;
  } else if (Ati.Index == 0xB2) {
    Ati.Bank = value;
    DecodeBanks();
  }
}

static void AtiReset() {
  Ati = AtiRecord{};
  MapPorts(0x1CE, 0x1CF, PortHandler{AtiIn, AtiOut});
}

static void AtiDecode() { Vga.ReadBase = Vga.WriteBase = uint32_t(Ati.Bank >> 1 & 0x0F) << 16; }

static void AtiModeSet(const ModeInfo&) { Ati.Bank &= 0xE1; }

static constexpr ModeInfo AtiModes[] = {
    {0x61, ModeKind::Chained, 640, 400, 80, 25, 16},
    {0x62, ModeKind::Chained, 640, 480, 80, 30, 16},
    {0x63, ModeKind::Chained, 800, 600, 100, 37, 16},
};

const ChipsetModel AtiModel = {
    .Kind = CardKind::Ati,
    .Signature = {0x33, 0x31},
    .Reset = AtiReset,
    .Decode = AtiDecode,
    .ModeSet = AtiModeSet,
    .Modes = AtiModes,
    .ModeCount = int(std::size(AtiModes)),
};
