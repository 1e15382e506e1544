// Trident, and the Everex boards built on a Trident chip (which add the Everex board query).
//   SR 0Bh version: a read gives the chip version and selects the new-mode registers; a write
//          selects the old-mode registers.
//   SR 0Eh new mode: bank, bits 0-3 the 64 KB bank of the window. The chip inverts bit 1 of what is
//          written (and of what is read back), so the value written is bank XOR 02h.
//   SR 0Eh old mode: mode control 2, kept; it moves nothing.
#include "pc/video/cards/models.h"

constexpr uint8_t TridentVersion = 0x03;
constexpr uint16_t EverexTridentBoard = 0x6781;

struct TridentRecord {
  bool NewMode = false;
  uint8_t Bank = 0;
  uint8_t Control2 = 0;
};
static TridentRecord Trident;

static void TridentReset() { Trident = TridentRecord{}; }

static uint8_t TridentReadSeq(uint8_t index) {
  if (index == 0x0B) {
    Trident.NewMode = true;
    return TridentVersion;
  }
  if (index == 0x0E) return Trident.NewMode ? uint8_t(Trident.Bank ^ 0x02) : Trident.Control2;
  return 0x00;
}

static void TridentWriteSeq(uint8_t index, uint8_t value) {
  if (index == 0x0B) {
    Trident.NewMode = false;
  } else if (index == 0x0E && Trident.NewMode) {
    Trident.Bank = value ^ 0x02;
  } else if (index == 0x0E) {
    Trident.Control2 = value;
  }
}

static void TridentDecode() { Vga.ReadBase = Vga.WriteBase = uint32_t(Trident.Bank & 0x0F) << 16; }

static void TridentModeSet(const ModeInfo&) { Trident.Bank = 0; }

static bool EverexTridentBios(Regs& regs) { return EverexBoardQuery(regs, EverexTridentBoard); }

const ChipsetModel TridentModel = {
    .Kind = CardKind::Trident,
    .Signature = {'V', 'G'},
    .Reset = TridentReset,
    .ReadSeq = TridentReadSeq,
    .WriteSeq = TridentWriteSeq,
    .Decode = TridentDecode,
    .ModeSet = TridentModeSet,
};

const ChipsetModel EverexTridentModel = {
    .Kind = CardKind::EverexTrident,
    .Signature = {'V', 'G'},
    .Reset = TridentReset,
    .ReadSeq = TridentReadSeq,
    .WriteSeq = TridentWriteSeq,
    .Decode = TridentDecode,
    .Bios = EverexTridentBios,
    .ModeSet = TridentModeSet,
};
