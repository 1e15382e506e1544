// Video Seven.
//   SR 06h extensions control: writing EAh enables the extension registers SR 80h-FFh, any other
//          value disables them; reads 01h while enabled, 00h otherwise.
//   SR F9h: bit 0 bank bit 0.
//   SR F6h: bits 2-3 write bank bits 2-3, bits 0-1 read bank bits 2-3, bits 4-7 other settings.
//   Misc Output bit 5: bank bit 1.
//   INT 10h AX=6F00h: BX = 5637h ("V7"). AX=6F07h: AL = 6Fh, AH bits 0-6 memory in 256 KB units,
//   bit 7 video RAM; BH chip revision, BL 00h.
#include "pc/video/cards/models.h"

struct Video7Record {
  bool Enabled = false;
  uint8_t F6 = 0;
  uint8_t F9 = 0;
};
static Video7Record Video7;

static void Video7Reset() { Video7 = Video7Record{}; }

static uint8_t Video7ReadSeq(uint8_t index) {
  if (index == 0x06) return Video7.Enabled ? 0x01 : 0x00;
  if (!Video7.Enabled) return 0x00;
  if (index == 0xF6) return Video7.F6;
  if (index == 0xF9) return Video7.F9;
  return 0x00;
}

static void Video7WriteSeq(uint8_t index, uint8_t value) {
  if (index == 0x06) {
    Video7.Enabled = value == 0xEA;
  } else if (Video7.Enabled && index == 0xF6) {
    Video7.F6 = value;
  } else if (Video7.Enabled && index == 0xF9) {
    Video7.F9 = value;
  }
}

static void Video7Decode() {
  uint32_t low = (Video7.F9 & 0x01) | (Vga.Misc >> 4 & 0x02);
  Vga.WriteBase = (low | (Video7.F6 & 0x0C)) << 16;
  Vga.ReadBase = (low | (Video7.F6 & 0x03) << 2) << 16;
}

static void Video7ModeSet(const ModeInfo&) {
  Video7.F6 &= 0xF0;
  Video7.F9 = 0;
  Vga.Misc &= uint8_t(~0x20);
}

static bool Video7Bios(Regs& regs) {
  if (regs.AX == 0x6F00) {
    regs.BX = 0x5637;
    return true;
  }
  if (regs.AX == 0x6F07) {
    uint32_t units = VramBytes() / (256 * 1024);
    regs.SetAL(0x6F);
    regs.SetAH(uint8_t(0x80 | (units > 0x7F ? 0x7F : units)));
    regs.BX = 0x7000;
    return true;
  }
  return false;
}

const ChipsetModel Video7Model = {
    .Kind = CardKind::Video7,
    .Signature = {'V', 'G'},
    .Reset = Video7Reset,
    .ReadSeq = Video7ReadSeq,
    .WriteSeq = Video7WriteSeq,
    .Decode = Video7Decode,
    .Bios = Video7Bios,
    .ModeSet = Video7ModeSet,
};
