// Chipset detection on every card model, the chipset code, and bank switching judged by what the
// A000h window shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/bank_routines.h"
#include "display/chipset.h"
#include "display/mode_set.h"
#include "pc/bios.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/test_hooks.h"
#include "pc/video/card_fixture.h"
#include "pc/video/vga.h"
#include "shell/startup.h"

namespace {

// A fresh PC with the card, as the card tests build it, and the program's records reset.
void PowerOnWithProgram(CardKind card, uint32_t vramKb = 1024) {
  // DetectChipset remembers its first answer, so without the reset a second card in the same test
  // would be reported as the first.
  PowerOn(card, vramKb);
  ResetProgram();
}

// The names of the chipset flags that are set.
std::vector<std::string> FlagsSet() {
  // The order of this table is the order of the result. Expected lists are compared as whole
  // vectors, so they must name their flags in the same order, for example Tseng before Et4000.
  const struct {
    const char* Name;
    uint16_t Value;
  } flags[] = {
      {"Cirrus", ChipsetState.IsCirrus},     {"Video7", ChipsetState.IsVideo7},
      {"Tseng", ChipsetState.IsTseng},       {"Et4000", ChipsetState.IsEt4000},
      {"Paradise", ChipsetState.IsParadise}, {"ChipsTech", ChipsetState.IsChipsTech},
      {"Trident", ChipsetState.IsTrident},   {"Ati", ChipsetState.IsAti},
      {"Everex", ChipsetState.IsEverex},     {"AheadA", ChipsetState.IsAheadA},
      {"AheadB", ChipsetState.IsAheadB},     {"Oak", ChipsetState.IsOak},
  };
  std::vector<std::string> set;
  for (const auto& flag : flags)
    if (flag.Value) set.push_back(flag.Name);
  return set;
}

// What detection must leave behind on one card. The same rows feed the bank switching test, so a
// new row is put through both. The two memory fields are the expected LargeMemory for each amount
// of video memory.
struct CardCase {
  CardKind Card;
  std::vector<std::string> Flags;
  BankRoutine Routine;
  int16_t Code;
  uint16_t LargeWith1Mb, LargeWith256Kb;
  int16_t Banks = 8;   // banks the routine can tell apart that the test writes through
};

const std::vector<CardCase>& Cards() {
  // Two flags do not mean two routines: the Everex with a Trident chip sets both flags but takes
  // the Trident routine and code 2. The Cirrus row has no bank routine, so its LargeMemory is 0
  // with either memory size.
  static const std::vector<CardCase> cards = {
      {CardKind::Et4000, {"Tseng", "Et4000"}, Et4000BankSelect, 1, 1, 1},
      {CardKind::Et3000, {"Tseng"}, Et3000BankSelect, 0, 1, 1},
      {CardKind::Ati, {"Ati"}, AtiBankSelect, 6, 1, 0},
      {CardKind::Trident, {"Trident"}, TridentBankSelect, 2, 1, 1},
      {CardKind::Everex, {"Everex"}, EverexBankSelect, 7, 1, 0, 4},
      {CardKind::EverexTrident, {"Trident", "Everex"}, TridentBankSelect, 2, 1, 0},
      {CardKind::Video7, {"Video7"}, Video7BankSelect, 3, 1, 0},
      {CardKind::Cirrus, {"Cirrus"}, NoBankSelect, CodeCirrus, 0, 0},
      {CardKind::Paradise, {"Paradise"}, ParadiseBankSelect, 4, 1, 1},
      {CardKind::Chips, {"ChipsTech"}, ChipsTechBankSelect, 5, 1, 0},
      {CardKind::AheadA, {"AheadA"}, AheadABankSelect, 8, 1, 1},
      {CardKind::AheadB, {"AheadB"}, AheadBBankSelect, 9, 1, 1},
      {CardKind::Oak, {"Oak"}, OakBankSelect, 10, 1, 0},
  };
  return cards;
}

TEST(ChipsetDetection, EveryCardGivesItsFlagsRoutineCodeAndMemory) {
  for (const CardCase& c : Cards()) {
    for (uint32_t vram : {1024u, 256u}) {
      SCOPED_TRACE(std::string(CardName(c.Card)) + " with " + std::to_string(vram) + " KB");
      PowerOnWithProgram(c.Card, vram);
      EXPECT_TRUE(DetectChipset());
      EXPECT_EQ(c.Flags, FlagsSet());
      EXPECT_EQ(c.Routine, ChipsetState.BankSelect);
      EXPECT_EQ(c.Code, ComputeChipsetCode());
      EXPECT_EQ(vram == 1024 ? c.LargeWith1Mb : c.LargeWith256Kb, ChipsetState.LargeMemory);
      EXPECT_EQ(0, ChipsetState.CurrentBank);
      // Interrupts must be on again after detection, whichever card answered.
      EXPECT_TRUE(InterruptsEnabled());
    }
  }
}

TEST(ChipsetDetection, PlainVgaFindsNothing) {
  PowerOnWithProgram(CardKind::Vga);
  EXPECT_FALSE(DetectChipset());
  EXPECT_EQ(0, ChipsetState.Found);
  EXPECT_TRUE(FlagsSet().empty());
  EXPECT_EQ(0, ChipsetState.LargeMemory);
  EXPECT_EQ(NoBankSelect, ChipsetState.BankSelect);
  // Code 0 belongs to the ET3000, so finding nothing needs a value outside the codes.
  EXPECT_EQ(-1, ComputeChipsetCode());
}

TEST(ChipsetDetection, SecondCallAnswersFromTheCacheWithoutTouchingTheCard) {
  // The plain VGA is here because a failed detection has to be remembered too, not just a
  // successful one.
  for (CardKind card : {CardKind::Et4000, CardKind::Vga}) {
    SCOPED_TRACE(CardName(card));
    PowerOnWithProgram(card);
    bool first = DetectChipset();
    // The counters are read after the first call, so equal values later mean that the second call
    // made no port access and no BIOS call.
    uint64_t ports = Ports.Accesses;
    uint32_t bios = BiosCallCount();
    EXPECT_EQ(first, DetectChipset());
    EXPECT_EQ(ports, Ports.Accesses);
    EXPECT_EQ(bios, BiosCallCount());
  }
}

// A sequencer or graphics controller whose answer for one index the test chooses, in front of the
// card's own registers.
struct IndexOverride {
  uint16_t IndexPort = 0;
  uint8_t Index = 0;
  uint8_t Answer = 0;
  // The index last written to IndexPort, which decides whether a data read gets Answer or goes to
  // the card.
  uint8_t Selected = 0;
  // The card's own handlers, kept so that the other indexes still reach it.
  PortHandler IndexHandler, DataHandler;
};
// Global because the handlers below are lambdas without captures. There is room for one override
// at a time.
IndexOverride Override;

void InstallOverride(uint16_t indexPort, uint8_t index, uint8_t answer) {
  // The old handlers must be saved before MapPort replaces them. Saved afterwards, they would be
  // the override itself, and it would call itself without end.
  Override = IndexOverride{indexPort, index, answer, 0, Ports.Handlers[indexPort], Ports.Handlers[indexPort + 1]};
  // Index writes are noted and also passed on, so the card's own index register stays in step for
  // the reads it still answers.
  MapPort(indexPort, {Override.IndexHandler.In, [](uint16_t port, uint8_t value) {
                        Override.Selected = value;
                        if (Override.IndexHandler.Out) Override.IndexHandler.Out(port, value);
                      }});
  // The data port is one above the index port. Writes go straight to the card, so nothing the
  // program writes alters the chosen Answer. A read without a handler behind it gives FFh.
  MapPort(uint16_t(indexPort + 1), {[](uint16_t port) -> uint8_t {
                                      if (Override.Selected == Override.Index) return Override.Answer;
                                      return Override.DataHandler.In ? Override.DataHandler.In(port) : 0xFF;
                                    },
                                    Override.DataHandler.Out});
}

TEST(ChipsetDetection, TridentVersionMustLieFrom02hTo0Fh) {
  struct Case {
    uint8_t Version;
    // The values on each side of both limits: 01h and 10h just outside, 02h and 0Fh just inside.
    uint16_t Trident;
  } cases[] = {{0x01, 0}, {0x02, 1}, {0x0F, 1}, {0x10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.Version));
    PowerOnWithProgram(CardKind::Vga);
    // Installed after power-on, because the handlers saved must be those of the PC under test. The
    // plain VGA yields no chipset by itself, so the Trident flag can come only from this answer.
    InstallOverride(0x3C4, 0x0B, c.Version);
    EXPECT_EQ(c.Trident != 0, DetectChipset());
    EXPECT_EQ(c.Trident, ChipsetState.IsTrident);
    EXPECT_EQ(c.Trident ? 2 : -1, ComputeChipsetCode());
  }
}

TEST(ChipsetDetection, AheadAnsweringNeitherRevisionFallsThroughToOak) {
  PowerOnWithProgram(CardKind::Oak);
  // 22h is the answer of neither Ahead revision. No Ahead flag may stay set, and the search must
  // still arrive at the Oak.
  InstallOverride(0x3CE, 0x0F, 0x22);
  EXPECT_TRUE(DetectChipset());
  EXPECT_EQ(std::vector<std::string>{"Oak"}, FlagsSet());
  EXPECT_EQ(10, ComputeChipsetCode());
}

TEST(ChipsetDetection, AtiSignatureWinsOverLaterProbes) {
  PowerOnWithProgram(CardKind::Et4000);
  // An ET4000 whose video BIOS carries "31" where the ATI signature lies.
  Vga.Rom[0x40] = 0x33;
  // The ET4000 registers are still there and would set Tseng and Et4000, as in the table above.
  // That Ati is the only flag shows that the signature ends the search.
  Vga.Rom[0x41] = 0x31;
  EXPECT_TRUE(DetectChipset());
  EXPECT_EQ(std::vector<std::string>{"Ati"}, FlagsSet());
  EXPECT_EQ(6, ComputeChipsetCode());
}

TEST(BankSwitching, SelectBankRunsTheRoutineWithInterruptsOffUntilItsLastWrite) {
  PowerOnWithProgram(CardKind::Et4000);
  DetectChipset();
  std::vector<PortEvent> log;
  Ports.Log = &log;
  SelectBank(5);
  Ports.Log = nullptr;
  EXPECT_EQ(5, ChipsetState.CurrentBank);
  // Stops the test here if nothing was logged, since back() on an empty vector is undefined.
  ASSERT_FALSE(log.empty());
  for (const PortEvent& event : log) EXPECT_FALSE(event.InterruptsEnabled);
  EXPECT_EQ(0x3CD, log.back().Port);
  // Bank 5 goes into both halves of the byte, 5 * 16 + 5 = 55h, one half for reading and one for
  // writing.
  EXPECT_EQ(0x55, log.back().Value);
  EXPECT_TRUE(InterruptsEnabled());
}

// Each bank routine on its own card: the window shows a different 64 KB for every bank, and the
// bytes written through one bank are there again when it is selected later.
TEST(BankSwitching, EveryRoutineMakesTheWindowShowItsBank) {
  for (const CardCase& c : Cards()) {
    if (c.Routine == NoBankSelect) continue;
    SCOPED_TRACE(CardName(c.Card));
    PowerOnWithProgram(c.Card);
    ASSERT_EQ(1, DetectChipset());
    SetBiosMode(0x13);
    // All banks are written before any is read. If a routine dropped a bank bit, so that bank 4
    // showed the memory of bank 0, the later write would leave 44h where 40h is expected.
    for (int16_t bank = 0; bank < c.Banks; ++bank) {
      SelectBank(bank);
      FarWrite8(0xA000, 0x1234, uint8_t(0x40 + bank));
    }
    // Counting down starts with the bank that the loop above selected last. The log must not be
    // empty even then, so SelectBank has to write the ports for a bank that is already current.
    for (int16_t bank = int16_t(c.Banks - 1); bank >= 0; --bank) {
      std::vector<PortEvent> log;
      Ports.Log = &log;
      SelectBank(bank);
      Ports.Log = nullptr;
      ASSERT_FALSE(log.empty());
      for (const PortEvent& event : log) ASSERT_FALSE(event.InterruptsEnabled) << "port " << event.Port;
      // The switch must end with a write. A read as the last access would mean that the routine
      // went on after setting the bank.
      EXPECT_TRUE(log.back().Output);
      EXPECT_EQ(0x40 + bank, FarRead8(0xA000, 0x1234)) << "bank " << bank;
      EXPECT_TRUE(InterruptsEnabled());
    }
  }
}

}   // namespace
