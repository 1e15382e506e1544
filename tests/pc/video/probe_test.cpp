// The accesses of the chipset detection against every card model: each model must answer its own
// probe the way its chip does and give the answer that means no to every other one.
#include <gtest/gtest.h>

#include <iterator>

#include "card_fixture.h"

namespace {

Regs CallBios(uint16_t ax) {
  Regs regs;
  regs.AX = ax;
  regs.BX = 0;   // the answer of a BIOS that does not know the call: the registers as preset
  Int10(regs);
  return regs;
}

// The accesses the chipset detection makes, each giving the value it decides on.
uint16_t AtiSignature() { return FarRead16(0xC000, 0x0040); }   // "31" on an ATI card
uint16_t AtiConfiguration() {                                   // 1CEh index BBh, bit 5: 512 KB or more
  PortOut8(0x1CE, 0xBB);
  return PortIn8(0x1CF);
}
uint16_t EverexQuery() { return CallBios(0x7000).AL(); }          // 70h from an Everex BIOS
uint16_t EverexBoard() { return CallBios(0x7000).DX & 0xFFF0; }   // 6780h: the Trident-based board
uint16_t EverexMemory() { return CallBios(0x7000).CH() & 0xC0; }
uint16_t TridentVersion() { return ReadIndexed(0x3C4, 0x0B); }     // 02h to 0Fh on a Trident
uint16_t Video7Query() { return CallBios(0x6F00).BX; }             // "V7"
uint16_t Video7Memory() { return CallBios(0x6F07).AH() & 0x7F; }   // 256 KB units
uint16_t CirrusId() {   // SR 06h unlocked by the id from CRTC 1Fh reads back 01h
  WriteIndexed(0x3D4, 0x0C, 0x00);
  uint8_t id = ReadIndexed(0x3D4, 0x1F);
  WriteIndexed(0x3C4, 0x06, id);
  return ReadIndexed(0x3C4, 0x06);
}
uint16_t ParadiseBank() {   // GR 09h holds a value once GR 0Fh = 05h unlocks it
  WriteIndexed(0x3CE, 0x0F, 0x05);
  WriteIndexed(0x3CE, 0x09, 0x03);
  return ReadIndexed(0x3CE, 0x09);
}
uint16_t ChipsQuery() { return CallBios(0x5F00).AL(); }   // 5Fh from a Chips BIOS
uint16_t ChipsMemory() { return CallBios(0x5F00).BH(); }
uint16_t Et4000Crtc33() {   // CRTC 33h bits 0-3 read back what was written
  WriteIndexed(0x3D4, 0x33, 0x0A);
  return ReadIndexed(0x3D4, 0x33) & 0x0F;
}
uint16_t TsengSegment() {   // 3CDh reads back what was written
  PortOut8(0x3CD, 0xAA);
  return PortIn8(0x3CD);
}
uint16_t AheadRevision() {   // GR 0Fh = 20h, then 3CFh: 20h Ahead A, 21h Ahead B
  WriteIndexed(0x3CE, 0x0F, 0x20);
  return PortIn8(0x3CF);
}
uint16_t OakId() { return PortIn8(0x3DE) & 0xE0; }   // 60h on an Oak
uint16_t OakMemory() {
  PortOut8(0x3DE, 0x0D);
  return PortIn8(0x3DF) & 0x80;
}

using Access = uint16_t (*)();
const Access Accesses[] = {AtiSignature, EverexQuery, EverexBoard,  TridentVersion, Video7Query,   CirrusId,
                           ParadiseBank, ChipsQuery,  Et4000Crtc33, TsengSegment,   AheadRevision, OakId};
const char* const AccessNames[] = {"ATI signature",   "Everex query",  "Everex board",   "Trident version",
                                   "Video7 query",    "Cirrus id",     "Paradise bank",  "Chips query",
                                   "ET4000 CRTC 33h", "Tseng segment", "Ahead revision", "Oak id"};

// What every card answers to every access, each on a fresh PC with 1 MB: a card answers its own
// probes as its chip does, and every other card gives the answer that means no.
struct CardAnswers {
  CardKind Card;
  uint16_t Answers[std::size(Accesses)];
};
// clang-format off
const CardAnswers Cases[] = {
    //                      ATI    Everex Board  Trident Video7 Cirrus Parad. Chips  ET4000 Tseng  Ahead  Oak
    {CardKind::Et4000,        {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x00, 0x00, 0x0A, 0xAA, 0x00, 0xE0}},
    {CardKind::Ati,           {0x3133, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xE0}},
    {CardKind::Et3000,        {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xE0}},
    {CardKind::Trident,       {0x4756, 0x00, 0x0000, 0x03, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xE0}},
    {CardKind::Everex,        {0x4756, 0x70, 0x6200, 0x00, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xE0}},
    {CardKind::EverexTrident, {0x4756, 0x70, 0x6780, 0x03, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xE0}},
    {CardKind::Video7,        {0x4756, 0x00, 0x0000, 0x00, 0x5637, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xE0}},
    {CardKind::Cirrus,        {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xE0}},
    {CardKind::Paradise,      {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x03, 0x00, 0x00, 0xFF, 0x00, 0xE0}},
    {CardKind::Chips,         {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x00, 0x5F, 0x00, 0xFF, 0x00, 0xE0}},
    {CardKind::AheadA,        {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x20, 0xE0}},
    {CardKind::AheadB,        {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x21, 0xE0}},
    {CardKind::Oak,           {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x60}},
    {CardKind::Vga,           {0x4756, 0x00, 0x0000, 0x00, 0x0000, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xE0}},
};
// clang-format on

TEST(ChipsetProbes, EachCardAnswersItsOwnProbesAndNoOther) {
  for (const CardAnswers& c : Cases) {
    for (size_t a = 0; a < std::size(Accesses); ++a) {
      SCOPED_TRACE(testing::Message() << CardName(c.Card) << ", " << AccessNames[a]);
      PowerOn(c.Card);
      EXPECT_EQ(c.Answers[a], Accesses[a]()) << std::hex;
    }
  }
}

// The accesses that read the memory size follow the card's video memory.
TEST(ChipsetProbes, MemoryAnswersFollowTheVideoMemorySize) {
  struct Case {
    CardKind Card;
    Access Read;
    uint16_t At256Kb, At1Mb;
  };
  const Case cases[] = {
      {CardKind::Ati, AtiConfiguration, 0x00, 0x20}, {CardKind::Everex, EverexMemory, 0x00, 0x80},
      {CardKind::Video7, Video7Memory, 0x01, 0x04},  {CardKind::Chips, ChipsMemory, 0x00, 0x02},
      {CardKind::Oak, OakMemory, 0x00, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CardName(c.Card));
    PowerOn(c.Card, 256);
    EXPECT_EQ(c.At256Kb, c.Read());
    PowerOn(c.Card, 1024);
    EXPECT_EQ(c.At1Mb, c.Read());
  }
}

TEST(ChipsetProbes, SegmentPortHoldsWhatIsWrittenSoTheProbeCanPutItBack) {
  for (CardKind card : {CardKind::Et3000, CardKind::Et4000}) {
    SCOPED_TRACE(CardName(card));
    PowerOn(card);
    PortOut8(0x3CD, 0x21);
    uint8_t kept = PortIn8(0x3CD);
    EXPECT_EQ(0xAA, TsengSegment());
    PortOut8(0x3CD, 0x55);
    EXPECT_EQ(0x55, PortIn8(0x3CD));
    PortOut8(0x3CD, kept);
    EXPECT_EQ(0x21, PortIn8(0x3CD));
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
      {CardKind::Vga, 0x3CD, -1, 0xFF},        {CardKind::Vga, 0x1CF, -1, 0xFF},
      {CardKind::Vga, 0x3DE, -1, 0xFF},        {CardKind::Ati, 0x3CD, -1, 0xFF},
      {CardKind::Vga, 0x3C4, 0x0B, 0x00},      {CardKind::Et4000, 0x3CE, 0x09, 0x00},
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

}   // namespace
