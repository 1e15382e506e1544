// SuperVGA chipset detection by a fixed sequence of probes, the chipset code, and bank selection
// through the routine the detection chose.
#include "display/chipset.h"

#include "display/bank_routines.h"
#include "display/modes.h"
#include "display/registers.h"
#include "pc/bios.h"
#include "pc/far_memory.h"

ChipsetStateRecord ChipsetState;

void ResetChipsetState() { ChipsetState = ChipsetStateRecord{}; }

void SelectBank(int16_t bank) {
  DisableInterrupts();
  ChipsetState.CurrentBank = bank;
  (ChipsetState.BankSelect ? ChipsetState.BankSelect : NoBankSelect)(bank);
}

static void Choose(uint16_t& flag, BankRoutine routine) {
  flag = 1;
  ChipsetState.BankSelect = routine;
}

// A chipset BIOS probe: AX as given, BX preset to 0 so a BIOS that ignores it does not match.
static Regs BiosProbe(uint16_t ax) {
  Regs regs;
  regs.DirectionFlag = false;
  regs.AX = ax;
  regs.BX = 0;
  Int10(regs);
  return regs;
}

static bool ProbeAti() {
  if (FarRead16(0xC000, 0x0040) != 0x3133) return false;   // "31" in the video BIOS
  Choose(ChipsetState.IsAti, AtiBankSelect);
  DisableInterrupts();
  PortOut8(0x1CE, 0xBB);
  uint8_t memory = PortIn8(0x1CF);
  EnableInterrupts();
  if (memory & 0x20) ChipsetState.LargeMemory = 1;
  return true;
}

static bool ProbeEverex() {
  Regs regs = BiosProbe(0x7000);
  if (regs.AL() != 0x70) return false;
  Choose(ChipsetState.IsEverex, EverexBankSelect);
  if (regs.CH() & 0xC0) ChipsetState.LargeMemory = 1;
  uint16_t board = regs.DX & 0xFFF0;
  if (board == 0x6780 || board == 0x2360) Choose(ChipsetState.IsTrident, TridentBankSelect);
  return true;
}

static bool ProbeTrident() {
  uint8_t version = ReadIndexed(SequencerPort, 0x0B);
  if (version < 0x02 || version > 0x0F) return false;
  Choose(ChipsetState.IsTrident, TridentBankSelect);
  ChipsetState.LargeMemory = 1;
  return true;
}

static bool ProbeVideo7() {
  Regs regs = BiosProbe(0x6F00);
  if (regs.BX != 0x5637) return false;   // "V7"
  Choose(ChipsetState.IsVideo7, Video7BankSelect);
  regs = BiosProbe(0x6F07);
  if ((regs.AH() & 0x7F) > 1) ChipsetState.LargeMemory = 1;
  return true;
}

// The Cirrus Logic probe: sets IsCirrus.
static void ProbeCirrus() {
  uint8_t startHigh = ReadIndexed(CrtcPort, 0x0C);
  WriteIndexed(CrtcPort, 0x0C, 0x00);
  uint8_t identifier = ReadIndexed(CrtcPort, 0x1F);
  WriteIndexed(SequencerPort, 0x06, uint8_t(identifier << 4 | identifier >> 4));
  if (ReadIndexed(SequencerPort, 0x06) == 0x00) {
    WriteIndexed(SequencerPort, 0x06, identifier);
    if (ReadIndexed(SequencerPort, 0x06) == 0x01) Choose(ChipsetState.IsCirrus, NoBankSelect);
  }
  WriteIndexed(CrtcPort, 0x0C, startHigh);
}

// One pass of the bank test: the two banks keep the two bytes of the pattern apart.
static bool BankPass(BankRoutine routine, int16_t bankA, int16_t bankB, uint16_t pattern) {
  uint8_t low = uint8_t(pattern), high = uint8_t(pattern >> 8);
  routine(bankA);
  uint8_t oldA = FarRead8(TextSegment, 0);
  FarWrite8(TextSegment, 0, low);
  routine(bankB);
  uint8_t oldB = FarRead8(TextSegment, 0);
  FarWrite8(TextSegment, 0, high);
  routine(bankA);
  bool matchA = FarRead8(TextSegment, 0) == low;
  routine(bankB);
  bool matchB = FarRead8(TextSegment, 0) == high;
  routine(bankB);
  FarWrite8(TextSegment, 0, oldB);
  routine(bankA);
  FarWrite8(TextSegment, 0, oldA);
  routine(0);
  return matchA && matchB;
}

// Whether two banks of a routine show different memory: true when both passes hold.
static bool TestBankRegister(BankRoutine routine, int16_t bankA, int16_t bankB) {
  return BankPass(routine, bankA, bankB, 0x1234) && BankPass(routine, bankA, bankB, 0x4321);
}

// The Paradise test routine: the bank number unchanged into GR 09h, nothing else.
static void ParadiseTestBank(int16_t bank) { WriteIndexed(GraphicsPort, 0x09, uint8_t(bank)); }

static bool ProbeParadise() {
  if (ReadIndexed(GraphicsPort, 0x09) != 0x00) return false;
  WriteIndexed(GraphicsPort, 0x0F, 0x05);
  if (!TestBankRegister(ParadiseTestBank, 1, 0)) return false;   // GR 0Fh keeps its 05h
  Choose(ChipsetState.IsParadise, ParadiseBankSelect);
  ChipsetState.LargeMemory = 1;
  return true;
}

static bool ProbeChipsTech() {
  Regs regs = BiosProbe(0x5F00);
  if (regs.AL() != 0x5F) return false;
  Choose(ChipsetState.IsChipsTech, ChipsTechBankSelect);
  if (regs.BH() >= 1) ChipsetState.LargeMemory = 1;
  return true;
}

// CRTC 33h holds four writable bits on an ET4000 only; on success the extension key is written.
static bool ProbeEt4000Mark() {
  uint8_t kept = ReadIndexed(CrtcPort, 0x33);
  WriteIndexed(CrtcPort, 0x33, 0x0A);
  if ((ReadIndexed(CrtcPort, 0x33) & 0x0F) != 0x0A) return false;
  WriteIndexed(CrtcPort, 0x33, 0x05);
  if ((ReadIndexed(CrtcPort, 0x33) & 0x0F) != 0x05) return false;
  WriteIndexed(CrtcPort, 0x33, kept);
  PortOut8(0x3BF, 0x03);
  PortOut8(0x3D8, 0xA0);
  return true;
}

static bool ProbeTseng(bool et4000) {
  uint8_t kept = PortIn8(0x3CD);
  PortOut8(0x3CD, 0xAA);
  if (PortIn8(0x3CD) != 0xAA) return false;
  PortOut8(0x3CD, 0x55);
  if (PortIn8(0x3CD) != 0x55) return false;
  PortOut8(0x3CD, kept);
  Choose(ChipsetState.IsTseng, Et3000BankSelect);
  ChipsetState.LargeMemory = 1;
  if (et4000) Choose(ChipsetState.IsEt4000, Et4000BankSelect);
  return true;
}

static bool ProbeAhead() {
  WriteIndexed(GraphicsPort, 0x0F, 0x20);
  uint8_t answer = PortIn8(0x3CF);
  if (answer == 0x21) Choose(ChipsetState.IsAheadB, AheadBBankSelect);
  else if (answer == 0x20) Choose(ChipsetState.IsAheadA, AheadABankSelect);
  else return false;
  ChipsetState.LargeMemory = 1;
  return true;
}

static bool ProbeOak() {
  if ((PortIn8(0x3DE) & 0xE0) != 0x60) return false;
  Choose(ChipsetState.IsOak, OakBankSelect);
  PortOut8(0x3DE, 0x0D);
  if (PortIn8(0x3DF) & 0x80) ChipsetState.LargeMemory = 1;
  return true;
}

// The probes in their fixed order; the first that answers decides.
static bool RunProbes() {
  if (ProbeAti() || ProbeEverex() || ProbeTrident() || ProbeVideo7()) return true;
  ProbeCirrus();
  if (ChipsetState.IsCirrus) return true;
  if (ProbeParadise() || ProbeChipsTech()) return true;
  bool et4000 = ProbeEt4000Mark();
  return ProbeTseng(et4000) || ProbeAhead() || ProbeOak();
}

bool DetectChipset() {
  if (ChipsetState.Detected) return ChipsetState.Found != 0;
  ChipsetStateRecord fresh;
  fresh.BankSelect = NoBankSelect;
  fresh.CurrentBank = 0;
  fresh.Detected = 1;
  fresh.Code = ChipsetState.Code;
  ChipsetState = fresh;
  ChipsetState.Found = RunProbes() ? 1 : 0;
  return ChipsetState.Found != 0;
}

int16_t ComputeChipsetCode() {
  const struct {
    uint16_t ChipsetStateRecord::*Flag;
    int16_t Code;
  } order[] = {
      {&ChipsetStateRecord::IsEt4000, CodeEt4000},
      {&ChipsetStateRecord::IsTseng, 0},
      {&ChipsetStateRecord::IsTrident, 2},
      {&ChipsetStateRecord::IsVideo7, 3},
      {&ChipsetStateRecord::IsParadise, 4},
      {&ChipsetStateRecord::IsChipsTech, 5},
      {&ChipsetStateRecord::IsAti, CodeAti},
      {&ChipsetStateRecord::IsEverex, 7},
      {&ChipsetStateRecord::IsAheadA, 8},
      {&ChipsetStateRecord::IsAheadB, 9},
      {&ChipsetStateRecord::IsOak, 10},
  };
  for (const auto& entry : order)
    if (ChipsetState.*entry.Flag) return entry.Code;
  // A Cirrus Logic card (its bank routine writes nothing) gets a code of its own, which, like
  // every code but CodeEt4000 and CodeAti, has no modes.
  return ChipsetState.IsCirrus ? CodeCirrus : CodeNone;
}
