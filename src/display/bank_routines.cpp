// The chipsets' bank routines. Each writes the registers that make the A000h window show bank b
// (64 KB units) and enables interrupts as its last step; register bits not named are kept.
#include "display/bank_routines.h"

#include "display/registers.h"

// Misc Output bit 5 (the page bit several chipsets take a bank bit from) set or cleared.
static void SetMiscPageBit(bool set) {
  uint8_t misc = PortIn8(MiscReadPort);
  PortOut8(MiscWritePort, uint8_t(set ? misc | 0x20 : misc & ~0x20));
}

void NoBankSelect(int16_t) { EnableInterrupts(); }

// 3CDh segment select: bits 0-2 write bank, 3-5 read bank, bit 6 set.
void Et3000BankSelect(int16_t bank) {
  uint8_t b = uint8_t(bank & 7);
  PortOut8(0x3CD, uint8_t(0x40 | b << 3 | b));
  EnableInterrupts();
}

// 3BFh/3D8h key opens the extensions; 3CDh: bits 0-3 write bank, 4-7 read bank.
void Et4000BankSelect(int16_t bank) {
  uint8_t b = uint8_t(bank & 0x0F);
  PortOut8(0x3BF, 0x03);
  PortOut8(0x3D8, 0xA0);
  PortOut8(0x3CD, uint8_t(b << 4 | b));
  EnableInterrupts();
}

// GR 06h bit 2 on; reading SR 0Bh selects the new register set; SR 0Eh takes the bank XOR 2.
void TridentBankSelect(int16_t bank) {
  WriteIndexed(GraphicsPort, 0x06, uint8_t(ReadIndexed(GraphicsPort, 0x06) | 0x04));
  ReadIndexed(SequencerPort, 0x0B);
  WriteIndexed(SequencerPort, 0x0E, uint8_t(bank ^ 0x02));
  EnableInterrupts();
}

// SR 06h = EAh unlocks; SR F9h bit 0 = b bit 0; SR F6h bits 0-3 = b bits 2-3 twice; Misc bit 5 = b bit 1.
void Video7BankSelect(int16_t bank) {
  uint8_t high = uint8_t(bank & 0x0C);
  WriteIndexed(SequencerPort, 0x06, 0xEA);
  WriteIndexed(SequencerPort, 0xF9, uint8_t(bank & 1));
  uint8_t f6 = ReadIndexed(SequencerPort, 0xF6);
  WriteIndexed(SequencerPort, 0xF6, uint8_t((f6 & 0xF0) | high | high >> 2));
  SetMiscPageBit(bank & 2);
  EnableInterrupts();
}

// GR 0Fh = 05h unlocks; GR 09h bits 4-7 = bank (4 KB granules).
void ParadiseBankSelect(int16_t bank) {
  WriteIndexed(GraphicsPort, 0x0F, 0x05);
  WriteIndexed(GraphicsPort, 0x09, uint8_t(bank << 4));
  EnableInterrupts();
}

// Setup mode on, extensions enabled, setup off; XR 10h at 3D6h/3D7h = bank in 16 KB units.
void ChipsTechBankSelect(int16_t bank) {
  PortOut16(0x46E8, 0x001E);
  PortOut16(0x103, 0x0080);
  PortOut16(0x46E8, 0x000E);
  WriteIndexed(0x3D6, 0x10, uint8_t(bank << 2));
  EnableInterrupts();
}

// Extended register B2h at 1CEh/1CFh: bits 1-4 = bank, bits 0 and 5-7 kept.
void AtiBankSelect(int16_t bank) {
  uint8_t b2 = ReadIndexed(0x1CE, 0xB2);
  WriteIndexed(0x1CE, 0xB2, uint8_t((b2 & 0xE1) | ((bank << 1) & 0x1E)));
  EnableInterrupts();
}

// SR 08h bit 7 = b bit 0; Misc bit 5 = the inverse of b bit 1.
void EverexBankSelect(int16_t bank) {
  uint8_t sr08 = ReadIndexed(SequencerPort, 0x08);
  WriteIndexed(SequencerPort, 0x08, uint8_t((sr08 & 0x7F) | (bank & 1) << 7));
  SetMiscPageBit(!(bank & 2));
  EnableInterrupts();
}

// GR 0Fh = 20h unlocks; Misc bit 5 = b bit 0; GR 00h bits 0-2 = b bits 1-3.
void AheadABankSelect(int16_t bank) {
  WriteIndexed(GraphicsPort, 0x0F, 0x20);
  SetMiscPageBit(bank & 1);
  uint8_t gr00 = ReadIndexed(GraphicsPort, 0x00);
  WriteIndexed(GraphicsPort, 0x00, uint8_t((gr00 & 0xF8) | ((bank >> 1) & 7)));
  EnableInterrupts();
}

// GR 0Fh = 20h unlocks; GR 0Dh: bits 0-3 write bank, 4-7 read bank.
void AheadBBankSelect(int16_t bank) {
  WriteIndexed(GraphicsPort, 0x0F, 0x20);
  WriteIndexed(GraphicsPort, 0x0D, uint8_t(bank << 4 | bank));
  EnableInterrupts();
}

// The data port 3DFh of the 3DEh/3DFh pair takes the bank in both nibbles; the index is left as
// the card has it (the detection leaves 0Dh there).
void OakBankSelect(int16_t bank) {
  uint8_t b = uint8_t(bank & 0x0F);
  PortOut8(0x3DF, uint8_t(b << 4 | b));
  EnableInterrupts();
}
