// Paradise.
//   GR 0Fh lock: bits 0-2 = 101b unlock GR 09h-0Eh; only those three bits are kept (bits 3-7 read 0).
//   GR 09h window offset: bits 0-6 in 4 KB units, added to every CPU address in the A000h and
//          B800h windows (so it moves the text buffer too).
//   GR 0Ah-0Eh other settings, kept while unlocked. Locked, GR 09h-0Eh read 00h and ignore writes.
#include "pc/video/cards/models.h"

struct ParadiseRecord {
  uint8_t Lock = 0;
  uint8_t Registers[6] = {};   // GR 09h-0Eh
};
static ParadiseRecord Paradise;

static bool Unlocked() { return (Paradise.Lock & 0x07) == 0x05; }

static void ParadiseReset() { Paradise = ParadiseRecord{}; }

static uint8_t ParadiseReadGfx(uint8_t index) {
  if (index == 0x0F) return Paradise.Lock;
  if (index <= 0x0E && Unlocked()) return Paradise.Registers[index - 0x09];
  return 0x00;
}

static void ParadiseWriteGfx(uint8_t index, uint8_t value) {
  if (index == 0x0F) {
    Paradise.Lock = value & 0x07;
  } else if (index <= 0x0E && Unlocked()) {
    Paradise.Registers[index - 0x09] = value;
  }
}

static void ParadiseDecode() {
  uint32_t offset = uint32_t(Paradise.Registers[0] & 0x7F) * 4096;
  Vga.ReadBase = Vga.WriteBase = Vga.TextBase = offset;
}

static void ParadiseModeSet(const ModeInfo&) { Paradise.Registers[0] = 0; }

const ChipsetModel ParadiseModel = {
    .Kind = CardKind::Paradise,
    .Signature = {'V', 'G'},
    .Reset = ParadiseReset,
    .ReadGfx = ParadiseReadGfx,
    .WriteGfx = ParadiseWriteGfx,
    .Decode = ParadiseDecode,
    .ModeSet = ParadiseModeSet,
};
