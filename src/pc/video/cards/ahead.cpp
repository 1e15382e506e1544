// Ahead, revisions A and B.
//   GR 0Fh enable: writing 20h enables the extensions, any other value disables them; reads
//          20h OR the revision (00h A, 01h B) while enabled, 00h otherwise.
//   Revision A, while enabled: Misc Output bit 5 bank bit 0; GR 00h bits 0-2 bank bits 1-3 (the
//          set/reset bits double as the page register).
//   Revision B: GR 0Dh, while enabled: bits 0-3 write bank, bits 4-7 read bank.
#include "pc/video/cards/models.h"

struct AheadRecord {
  bool Enabled = false;
  uint8_t Gr0D = 0;
};
static AheadRecord Ahead;

static void AheadReset() { Ahead = AheadRecord{}; }

static uint8_t AheadAReadGfx(uint8_t index) { return index == 0x0F && Ahead.Enabled ? 0x20 : 0x00; }

static uint8_t AheadBReadGfx(uint8_t index) {
  if (!Ahead.Enabled) return 0x00;
  if (index == 0x0F) return 0x21;
  return index == 0x0D ? Ahead.Gr0D : 0x00;
}

static void AheadWriteGfx(uint8_t index, uint8_t value) {
  if (index == 0x0F) {
    Ahead.Enabled = value == 0x20;
  } else if (index == 0x0D && Ahead.Enabled) {
    Ahead.Gr0D = value;
  }
}

static void AheadADecode() {
  uint32_t bank = Ahead.Enabled ? ((Vga.Gfx[0] & 0x07) << 1 | (Vga.Misc >> 5 & 1)) : 0;
  Vga.ReadBase = Vga.WriteBase = bank << 16;
}

static void AheadBDecode() {
  Vga.WriteBase = uint32_t(Ahead.Gr0D & 0x0F) << 16;
  Vga.ReadBase = uint32_t(Ahead.Gr0D >> 4) << 16;
}

static void AheadAModeSet(const ModeInfo&) { Vga.Misc &= uint8_t(~0x20); }
static void AheadBModeSet(const ModeInfo&) { Ahead.Gr0D = 0; }

// Revision A's GR 0Dh is not a register: B-only indexes read 00h there.
static void AheadAWriteGfx(uint8_t index, uint8_t value) {
  if (index == 0x0F) Ahead.Enabled = value == 0x20;
}

const ChipsetModel AheadAModel = {
    .Kind = CardKind::AheadA,
    .Signature = {'V', 'G'},
    .Reset = AheadReset,
    .ReadGfx = AheadAReadGfx,
    .WriteGfx = AheadAWriteGfx,
    .Decode = AheadADecode,
    .ModeSet = AheadAModeSet,
};

const ChipsetModel AheadBModel = {
    .Kind = CardKind::AheadB,
    .Signature = {'V', 'G'},
    .Reset = AheadReset,
    .ReadGfx = AheadBReadGfx,
    .WriteGfx = AheadWriteGfx,
    .Decode = AheadBDecode,
    .ModeSet = AheadBModeSet,
};
