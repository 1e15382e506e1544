// Cirrus Logic.
//   CRTC 1Fh identification: the start address high (CRTC 0Ch) XOR EAh.
//   SR 06h extensions control: writing EAh enables the extensions, any other value disables them;
//          reads 01h while enabled, 00h otherwise.
// The model has no bank register.
#include "pc/video/cards/models.h"

struct CirrusRecord {
  bool Enabled = false;
};
static CirrusRecord Cirrus;

static void CirrusReset() { Cirrus = CirrusRecord{}; }
static uint8_t CirrusReadSeq(uint8_t index) { return index == 0x06 && Cirrus.Enabled ? 0x01 : 0x00; }
static void CirrusWriteSeq(uint8_t index, uint8_t value) {
  if (index == 0x06) Cirrus.Enabled = value == 0xEA;
}
static uint8_t CirrusReadCrtc(uint8_t index) { return index == 0x1F ? Vga.Crtc[0x0C] ^ 0xEA : 0x00; }

const ChipsetModel CirrusModel = {
    .Kind = CardKind::Cirrus,
    .Signature = {'V', 'G'},
    .Reset = CirrusReset,
    .ReadSeq = CirrusReadSeq,
    .WriteSeq = CirrusWriteSeq,
    .ReadCrtc = CirrusReadCrtc,
};
