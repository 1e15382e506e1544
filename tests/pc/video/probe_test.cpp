// The chipset detection's probes, run step by step against every card model: each model must
// answer its own probe the way its chip does and give the right "no" to every other one.
#include <gtest/gtest.h>

#include "card_fixture.h"

namespace {

enum Step : uint16_t {
  Ati = 1 << 0, Everex = 1 << 1, Trident = 1 << 2, Video7 = 1 << 3, Cirrus = 1 << 4,
  Paradise = 1 << 5, Chips = 1 << 6, Et4000 = 1 << 7, Tseng = 1 << 8, AheadA = 1 << 9,
  AheadB = 1 << 10, Oak = 1 << 11,
};

// What the probes saw: which steps said yes, and the memory answer of each step that did.
struct Answers {
  uint16_t Yes = 0;
  uint16_t LargeMemory = 0;
  uint16_t EverexBoard = 0;
};

void Mark(Answers& answers, Step step, bool yes, bool large) {
  if (!yes) return;
  answers.Yes |= step;
  if (large) answers.LargeMemory |= step;
}

Regs CallBios(uint16_t ax) {
  Regs regs;
  regs.AX = ax;
  regs.BX = 0;
  Int10(regs);
  return regs;
}

void ProbeAti(Answers& answers) {
  bool yes = FarRead16(0xC000, 0x0040) == 0x3133;
  DisableInterrupts();
  PortOut8(0x1CE, 0xBB);
  uint8_t config = PortIn8(0x1CF);
  EnableInterrupts();
  Mark(answers, Ati, yes, config & 0x20);
}

void ProbeEverex(Answers& answers) {
  Regs regs = CallBios(0x7000);
  bool yes = regs.AL() == 0x70;
  Mark(answers, Everex, yes, regs.CH() & 0xC0);
  uint16_t board = regs.DX & 0xFFF0;
  if (yes && (board == 0x6780 || board == 0x2360)) answers.EverexBoard = board;
}

void ProbeTrident(Answers& answers) {
  uint8_t version = ReadIndexed(0x3C4, 0x0B);
  Mark(answers, Trident, version >= 0x02 && version <= 0x0F, true);
}

void ProbeVideo7(Answers& answers) {
  bool yes = CallBios(0x6F00).BX == 0x5637;
  Mark(answers, Video7, yes, (CallBios(0x6F07).AH() & 0x7F) > 1);
}

void ProbeCirrus(Answers& answers) {
  uint8_t startHigh = ReadIndexed(0x3D4, 0x0C);
  WriteIndexed(0x3D4, 0x0C, 0x00);
  uint8_t id = ReadIndexed(0x3D4, 0x1F);
  bool yes = false;
  WriteIndexed(0x3C4, 0x06, uint8_t(id << 4 | id >> 4));
  if (ReadIndexed(0x3C4, 0x06) == 0x00) {
    WriteIndexed(0x3C4, 0x06, id);
    yes = ReadIndexed(0x3C4, 0x06) == 0x01;
  }
  WriteIndexed(0x3D4, 0x0C, startHigh);
  Mark(answers, Cirrus, yes, false);
}

// Exchanges the byte at B800:0000 under GR 09h = bankA and = bankB and checks both stayed apart.
bool TestBankRegister() {
  for (uint16_t pattern : {0x1234, 0x4321}) {
    WriteIndexed(0x3CE, 0x09, 1);
    uint8_t oldA = FarRead8(0xB800, 0);
    FarWrite8(0xB800, 0, uint8_t(pattern));
    WriteIndexed(0x3CE, 0x09, 0);
    uint8_t oldB = FarRead8(0xB800, 0);
    FarWrite8(0xB800, 0, uint8_t(pattern >> 8));
    WriteIndexed(0x3CE, 0x09, 1);
    bool sameA = FarRead8(0xB800, 0) == uint8_t(pattern);
    WriteIndexed(0x3CE, 0x09, 0);
    bool sameB = FarRead8(0xB800, 0) == uint8_t(pattern >> 8);
    FarWrite8(0xB800, 0, oldB);
    WriteIndexed(0x3CE, 0x09, 1);
    FarWrite8(0xB800, 0, oldA);
    WriteIndexed(0x3CE, 0x09, 0);
    if (!sameA || !sameB) return false;
  }
  return true;
}

void ProbeParadise(Answers& answers) {
  if (ReadIndexed(0x3CE, 0x09) != 0x00) return;
  WriteIndexed(0x3CE, 0x0F, 0x05);
  Mark(answers, Paradise, TestBankRegister(), true);
}

void ProbeChips(Answers& answers) {
  Regs regs = CallBios(0x5F00);
  Mark(answers, Chips, regs.AL() == 0x5F, regs.BH() >= 1);
}

bool ProbeEt4000(Answers& answers) {
  uint8_t kept = ReadIndexed(0x3D4, 0x33);
  WriteIndexed(0x3D4, 0x33, 0x0A);
  if ((ReadIndexed(0x3D4, 0x33) & 0x0F) != 0x0A) return false;
  WriteIndexed(0x3D4, 0x33, 0x05);
  if ((ReadIndexed(0x3D4, 0x33) & 0x0F) != 0x05) return false;
  WriteIndexed(0x3D4, 0x33, kept);
  PortOut8(0x3BF, 0x03);
  PortOut8(0x3D8, 0xA0);
  Mark(answers, Et4000, true, true);
  return true;
}

void ProbeTseng(Answers& answers) {
  uint8_t kept = PortIn8(0x3CD);
  PortOut8(0x3CD, 0xAA);
  if (PortIn8(0x3CD) != 0xAA) return;
  PortOut8(0x3CD, 0x55);
  if (PortIn8(0x3CD) != 0x55) return;
  PortOut8(0x3CD, kept);
  Mark(answers, Tseng, true, true);
}

void ProbeAhead(Answers& answers) {
  WriteIndexed(0x3CE, 0x0F, 0x20);
  uint8_t revision = PortIn8(0x3CF);
  Mark(answers, AheadB, revision == 0x21, true);
  Mark(answers, AheadA, revision == 0x20, true);
}

void ProbeOak(Answers& answers) {
  if ((PortIn8(0x3DE) & 0xE0) != 0x60) return;
  PortOut8(0x3DE, 0x0D);
  Mark(answers, Oak, true, PortIn8(0x3DF) & 0x80);
}

// Every step in the detection's order; a later step runs even after an earlier one said yes.
Answers RunProbes() {
  Answers answers;
  ProbeAti(answers);
  ProbeEverex(answers);
  ProbeTrident(answers);
  ProbeVideo7(answers);
  ProbeCirrus(answers);
  ProbeParadise(answers);
  ProbeChips(answers);
  ProbeEt4000(answers);
  ProbeTseng(answers);
  ProbeAhead(answers);
  ProbeOak(answers);
  return answers;
}

struct Case {
  CardKind Card;
  uint16_t Yes;            // every step that answers yes on this card
  uint16_t EverexBoard;    // the Trident-based Everex board number, masked
};

const Case Cases[] = {
    {CardKind::Et4000, Et4000 | Tseng, 0},
    {CardKind::Ati, Ati, 0},
    {CardKind::Et3000, Tseng, 0},
    {CardKind::Trident, Trident, 0},
    {CardKind::Everex, Everex, 0},
    {CardKind::EverexTrident, Everex | Trident, 0x6780},
    {CardKind::Video7, Video7, 0},
    {CardKind::Cirrus, Cirrus, 0},
    {CardKind::Paradise, Paradise, 0},
    {CardKind::Chips, Chips, 0},
    {CardKind::AheadA, AheadA, 0},
    {CardKind::AheadB, AheadB, 0},
    {CardKind::Oak, Oak, 0},
    {CardKind::Vga, 0, 0},
};

TEST(ChipsetProbes, EachCardAnswersItsOwnProbesAndNoOther) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(CardName(c.Card));
    PowerOn(c.Card);
    Answers answers = RunProbes();
    EXPECT_EQ(answers.Yes, c.Yes);
    EXPECT_EQ(answers.EverexBoard, c.EverexBoard);
  }
}

// The memory answer of the probes that test memory follows the card's memory size; the steps
// that set LargeMemory without a test say yes at any size.
TEST(ChipsetProbes, MemoryAnswersFollowTheVideoMemorySize) {
  const uint16_t tested = Ati | Everex | Video7 | Chips | Oak | Cirrus;   // Cirrus: never
  for (const Case& c : Cases) {
    SCOPED_TRACE(CardName(c.Card));
    for (uint32_t kb : {256u, 512u, 1024u}) {
      SCOPED_TRACE(kb);
      PowerOn(c.Card, kb);
      Answers answers = RunProbes();
      uint16_t expected = kb > 256 ? answers.Yes & ~Cirrus : answers.Yes & ~tested;
      EXPECT_EQ(answers.LargeMemory, expected);
    }
  }
}

TEST(ChipsetProbes, SegmentPortKeepsItsValueAcrossTheTsengProbe) {
  for (CardKind card : {CardKind::Et3000, CardKind::Et4000}) {
    SCOPED_TRACE(CardName(card));
    PowerOn(card);
    PortOut8(0x3CD, 0x21);
    Answers answers;
    ProbeTseng(answers);
    EXPECT_EQ(answers.Yes, Tseng);
    EXPECT_EQ(PortIn8(0x3CD), 0x21);
  }
}

// The rule for what a card does not decode.
TEST(ChipsetProbes, UndecodedPortsReadFFAndMissingIndexesRead00) {
  struct Access {
    CardKind Card;
    uint16_t Port;   // an index port, or a plain port when Index is negative
    int Index;
    uint8_t Expected;
  };
  const Access accesses[] = {
      {CardKind::Vga, 0x3CD, -1, 0xFF},      {CardKind::Vga, 0x1CF, -1, 0xFF},
      {CardKind::Vga, 0x3DE, -1, 0xFF},      {CardKind::Ati, 0x3CD, -1, 0xFF},
      {CardKind::Vga, 0x3C4, 0x0B, 0x00},    {CardKind::Et4000, 0x3CE, 0x09, 0x00},
      {CardKind::Paradise, 0x3D4, 0x33, 0x00}, {CardKind::Ati, 0x1CE, 0x12, 0x00},
  };
  for (const Access& a : accesses) {
    SCOPED_TRACE(testing::Message() << CardName(a.Card) << " port " << std::hex << a.Port);
    PowerOn(a.Card);
    if (a.Index < 0) {
      PortOut8(a.Port, 0x5A);
      EXPECT_EQ(PortIn8(a.Port), a.Expected);
    } else {
      WriteIndexed(a.Port, uint8_t(a.Index), 0x5A);
      EXPECT_EQ(ReadIndexed(a.Port, uint8_t(a.Index)), a.Expected);
    }
  }
}

TEST(ChipsetProbes, ParadiseLockHidesTheBankRegisterUntilUnlocked) {
  PowerOn(CardKind::Paradise);
  WriteIndexed(0x3CE, 0x09, 0x03);
  EXPECT_EQ(ReadIndexed(0x3CE, 0x09), 0x00);
  WriteIndexed(0x3CE, 0x0F, 0x05);
  WriteIndexed(0x3CE, 0x09, 0x03);
  EXPECT_EQ(ReadIndexed(0x3CE, 0x09), 0x03);
}

}  // namespace
