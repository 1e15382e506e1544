// DOS console services: key reads with extended keys, the status check, Ctrl-Break with and without
// the program's hook, termination, and the calendar clock over virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"

namespace {

// What the scripted front end does at each NeedKey: add keys, press Break, or nothing.
struct Step {
  std::vector<std::pair<uint8_t, uint8_t>> Keys;
  bool Break = false;
};

struct ScriptedFront {
  std::vector<Step> Steps;
  size_t NextStep = 0;
  int StatusChecks = 0;
  bool BreakAtStatus = false;
  int KeyAtStatus = 0;   // the status check with this number adds the key 'k'
  std::vector<uint8_t> Taken;
  std::vector<std::string> Trace;
};

void NeedKey(void* context) {
  auto& front = *static_cast<ScriptedFront*>(context);
  if (front.NextStep >= front.Steps.size()) return;
  const Step& step = front.Steps[front.NextStep++];
  for (auto [character, scan] : step.Keys) KeyboardPush(character, scan);
  if (step.Break) KeyboardPressBreak();
}
void StatusCheck(void* context) {
  auto& front = *static_cast<ScriptedFront*>(context);
  ++front.StatusChecks;
  if (front.BreakAtStatus) KeyboardPressBreak();
  if (front.StatusChecks == front.KeyAtStatus) KeyboardPush('k', 0x25);
}
void KeyTaken(void* context, uint8_t byte) { static_cast<ScriptedFront*>(context)->Taken.push_back(byte); }
void Trace(void* context, const char* line) { static_cast<ScriptedFront*>(context)->Trace.push_back(line); }

// The program's break hook: counts its runs and answers HookAnswer.
int HookRuns = 0;
int16_t HookAnswer = 0;
int16_t Hook() {
  ++HookRuns;
  return HookAnswer;
}

class DosConsole : public ::testing::Test {
 protected:
  ScriptedFront Front;
  void Start(bool withFrontEnd = true) {
    FrontEnd front;
    if (withFrontEnd) {
      front.Context = &Front;
      front.NeedKey = NeedKey;
      front.StatusCheck = StatusCheck;
      front.KeyTaken = KeyTaken;
      front.Trace = Trace;
    }
    PcReset(PcConfig{}, front);
    HookRuns = 0;
    HookAnswer = 0;
  }
};

TEST_F(DosConsole, ExtendedKeyGivesZeroThenItsScanCode) {
  Start();
  Front.Steps = {{{{0x00, 0x48}, {'a', 0x1E}}}, {{{0x0D, 0x1C}}}};
  std::vector<uint8_t> read;
  for (int i = 0; i < 4; ++i) read.push_back(DosReadKey());
  EXPECT_EQ(read, (std::vector<uint8_t>{0x00, 0x48, 'a', 0x0D}));
  EXPECT_EQ(Front.Taken, read);    // the front end hears of every byte
  EXPECT_EQ(Front.NextStep, 2u);   // asked again only when the buffer ran dry
}

TEST_F(DosConsole, StatusCheckLetsTheFrontEndAddKeysAndSeesTheScanCodeStillToCome) {
  Start();
  Front.KeyAtStatus = 2;
  EXPECT_FALSE(DosKeyWaiting());
  EXPECT_EQ(Front.StatusChecks, 1);
  EXPECT_TRUE(DosKeyWaiting());   // the key added during this very check counts
  EXPECT_EQ(DosReadKey(), 'k');
  KeyboardPush(0x00, 0x3B);
  EXPECT_TRUE(DosKeyWaiting());
  EXPECT_EQ(DosReadKey(), 0x00);
  EXPECT_TRUE(DosKeyWaiting());   // the scan code of F1 is waiting
  EXPECT_EQ(DosReadKey(), 0x3B);
  EXPECT_FALSE(DosKeyWaiting());
  EXPECT_EQ(KeyboardCount(), 0);
}

// Runs call and returns the exit it ended with; Code -1 when it returned.
template <typename Call>
PcExit EndOf(Call call) {
  try {
    call();
  } catch (const PcExit& exit) {
    return exit;
  }
  return PcExit{-1, true};
}

TEST_F(DosConsole, BreakEndsTheProgramAtOnceUnflushedWithCodeZero) {
  struct Case {
    const char* Name;
    bool FrontEnd;
    bool InstallHook;
    bool AtStatusCheck;
    int HookRunsWanted;
  } cases[] = {
      {.Name = "hook, break during a key wait",
       .FrontEnd = true,
       .InstallHook = true,
       .AtStatusCheck = false,
       .HookRunsWanted = 1},
      {.Name = "hook, break at a status check",
       .FrontEnd = true,
       .InstallHook = true,
       .AtStatusCheck = true,
       .HookRunsWanted = 1},
      {.Name = "no hook yet, break during a key wait",
       .FrontEnd = true,
       .InstallHook = false,
       .AtStatusCheck = false,
       .HookRunsWanted = 0},
      {.Name = "hook, no front end: the wait cannot hang",
       .FrontEnd = false,
       .InstallHook = true,
       .AtStatusCheck = false,
       .HookRunsWanted = 1},
      {.Name = "no hook, no front end",
       .FrontEnd = false,
       .InstallHook = false,
       .AtStatusCheck = false,
       .HookRunsWanted = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Front = ScriptedFront{};
    Front.Steps = {{{}, true}};
    Front.BreakAtStatus = c.AtStatusCheck;
    Start(c.FrontEnd);
    if (c.InstallHook) DosSetBreakHook(Hook);
    EXPECT_EQ(DosQuery().BreakHook, c.InstallHook);
    PcExit exit = EndOf([&] { c.AtStatusCheck ? (void)DosKeyWaiting() : (void)DosReadKey(); });
    EXPECT_EQ(exit.Code, 0);
    EXPECT_FALSE(exit.Flushed);
    EXPECT_EQ(HookRuns, c.HookRunsWanted);
    EXPECT_TRUE(Pc.Ended);
    EXPECT_EQ(Pc.ExitCode, 0);
    if (c.FrontEnd) {
      EXPECT_EQ(Front.Trace, std::vector<std::string>{"exit 0"});
    }
  }
}

TEST_F(DosConsole, HookThatAnswersNonzeroLetsTheProgramGoOn) {
  Start();
  DosSetBreakHook(Hook);
  HookAnswer = 1;
  Front.Steps = {{{}, true}, {{{'y', 0x15}}}};
  EXPECT_EQ(DosReadKey(), 'y');
  EXPECT_EQ(HookRuns, 1);
  KeyboardPressBreak();
  EXPECT_FALSE(DosKeyWaiting());
  EXPECT_EQ(HookRuns, 2);
  // With the keys used up the PC presses Break itself; a hook that goes on then still gets no
  // key, so the program ends rather than wait for ever.
  PcExit exit = EndOf([] { DosReadKey(); });
  EXPECT_EQ(exit.Code, 0);
  EXPECT_EQ(HookRuns, 3);
}

TEST_F(DosConsole, RemovedHookNoLongerRuns) {
  Start();
  DosSetBreakHook(Hook);
  DosSetBreakHook(nullptr);
  KeyboardPressBreak();
  EXPECT_EQ(EndOf([] { DosKeyWaiting(); }).Code, 0);
  EXPECT_EQ(HookRuns, 0);
}

TEST_F(DosConsole, TerminateTracesTheCodeAndEndsFlushed) {
  for (uint8_t code : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(code));
    Front = ScriptedFront{};
    Start();
    PcExit exit = EndOf([&] { DosTerminate(code); });
    EXPECT_EQ(exit.Code, code);
    EXPECT_TRUE(exit.Flushed);
    EXPECT_EQ(Pc.ExitCode, code);
    EXPECT_EQ(Front.Trace, std::vector<std::string>{"exit " + std::to_string(code)});
  }
}

TEST_F(DosConsole, SwitchCharacterComesFromTheConfiguration) {
  for (char c : {'-', '/'}) {
    PcConfig config;
    config.SwitchChar = c;
    PcReset(config);
    EXPECT_EQ(DosSwitchChar(), uint8_t(c));
  }
}

TEST_F(DosConsole, VirtualCalendarMovesOnlyWithVirtualTime) {
  Start();
  uint32_t start = DosCalendarSeconds();
  EXPECT_EQ(DosCalendarSeconds(), start);
  WaitMs(999);
  EXPECT_EQ(DosCalendarSeconds(), start);
  WaitMs(1);
  EXPECT_EQ(DosCalendarSeconds(), start + 1);
  ClockAdvance(60000);
  EXPECT_EQ(DosCalendarSeconds(), start + 61);
  // far from the wrap of the 16 bits the command loop keeps of it
  EXPECT_LT(start & 0xFFFF, 0x8000u);
  Start();
  EXPECT_EQ(DosCalendarSeconds(), start);   // every run starts at the same moment
}

}   // namespace
