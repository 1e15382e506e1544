// Everex.
//   SR 08h: bit 7 bank bit 0, bits 0-6 other settings.
//   Misc Output bit 5: the inverse of bank bit 1.
//   INT 10h AX=7000h board query: AL = 70h, CH bits 6-7 memory (0 256 KB, 1 512 KB, 2 1 MB,
//   3 2 MB), CL monitor type, DX board number (bits 4-15 the board, bits 0-3 its revision).
#include "pc/video/cards/models.h"

constexpr uint16_t EverexBoard = 0x6200;

struct EverexRecord {
  uint8_t Sr08 = 0;
};
static EverexRecord Everex;

bool EverexBoardQuery(Regs& regs, uint16_t board) {
  if (regs.AX != 0x7000) return false;
  regs.SetAL(0x70);
  regs.SetCH(uint8_t(MemorySizeCode() << 6));
  regs.SetCL(0x00);
  regs.DX = board;
  return true;
}

static void EverexReset() { Everex = EverexRecord{}; }
static uint8_t EverexReadSeq(uint8_t index) { return index == 0x08 ? Everex.Sr08 : 0x00; }
static void EverexWriteSeq(uint8_t index, uint8_t value) {
  if (index == 0x08) Everex.Sr08 = value;
}

static void EverexDecode() {
  uint32_t bank = (Everex.Sr08 >> 7) | (~Vga.Misc >> 4 & 0x02);
  Vga.ReadBase = Vga.WriteBase = bank << 16;
}

static void EverexModeSet(const ModeInfo&) { Everex.Sr08 &= 0x7F; }
static bool EverexBios(Regs& regs) { return EverexBoardQuery(regs, EverexBoard); }

const ChipsetModel EverexModel = {
    .Kind = CardKind::Everex,
    .Signature = {'V', 'G'},
    .Reset = EverexReset,
    .ReadSeq = EverexReadSeq,
    .WriteSeq = EverexWriteSeq,
    .Decode = EverexDecode,
    .Bios = EverexBios,
    .ModeSet = EverexModeSet,
};
