// The core of a person's front end: which changes to the card make a look render, and how typed
// keys are traced at the bytes the program reads, as the window and the page both rely on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/frontend/headless/headless.h"
#include "host/frontend/live/live_front.h"
#include "pc/bios.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "pc/test_hooks.h"
#include "support/harness.h"

namespace {

struct CardChange {
  const char* What;
  std::function<void()> Make;
  bool Seen;   // whether the next look must render
};

void SetMode(uint16_t mode) {
  Regs regs;
  regs.AX = mode;
  Int10(regs);
}

TEST(LiveScreen, ALookRendersOnlyWhenTheCardChanged) {
  const std::vector<CardChange> changes = {
      {"nothing", [] {}, false},
      {"a read of video memory", [] { (void)FarRead8(0xB800, 0); }, false},
      {"a read of the input status", [] { (void)PortIn8(0x3DA); }, false},
      {"a character written", [] { FarWrite8(0xB800, 0, 'x'); }, true},
      {"the same character again", [] { FarWrite8(0xB800, 0, 'x'); }, true},
      {"a colour of the DAC",
       [] {
         PortOut8(0x3C8, 7);
         for (int i = 0; i < 3; ++i) PortOut8(0x3C9, 0x3F);
       },
       true},
      {"the cursor moved",
       [] {
         PortOut8(0x3D4, 0x0F);
         PortOut8(0x3D5, 0x42);
       },
       true},
      {"a mode set", [] { SetMode(0x0013); }, true},
      {"a pixel in the new mode", [] { FarWrite8(0xA000, 100, 5); }, true},
  };
  RunBody({}, [&] {
    SetMode(0x0003);
    LiveFrontReset();
    EXPECT_TRUE(LiveScreenMayHaveChanged()) << "the first look";
    EXPECT_FALSE(LiveScreenMayHaveChanged()) << "a second look at once";
    for (const CardChange& change : changes) {
      SCOPED_TRACE(change.What);
      change.Make();
      EXPECT_EQ(LiveScreenMayHaveChanged(), change.Seen);
      EXPECT_FALSE(LiveScreenMayHaveChanged()) << "looked at again at once";
    }
  });
}

std::vector<std::string> TraceSeen;

void KeepTrace(void*, const char* line) { TraceSeen.emplace_back(line); }

ScriptKey KeyNamed(const std::string& name) {
  std::vector<ScriptKey> keys;
  std::string error;
  EXPECT_EQ(ParseKeyScript(name, keys, error), KeyScriptResult::Ok) << error;
  return keys.at(0);
}

// Typed keys are named at the first byte the program reads of them, an extended key's scan code
// is not a key of its own; a key script running keeps typed keys out, but not Break.
TEST(LiveKeys, TypedKeysAreTracedAtTheirFirstByte) {
  RunBody({}, [&] {
    LiveFrontReset();
    FrontEnd front = LiveFrontEnd(nullptr, nullptr, nullptr);
    LiveFront.Inner.Trace = KeepTrace;
    TraceSeen.clear();
    const int before = KeyboardCount();
    for (const char* name : {"a", "F1", "Ctrl-D"}) LiveKeyTyped(KeyNamed(name), false);
    EXPECT_EQ(KeyboardCount(), before + 3);
    // each byte read, and the trace after it
    const std::vector<std::pair<uint8_t, std::vector<std::string>>> reads = {
        {'a', {"key a"}},
        {0x00, {"key a", "key F1"}},
        {0x3B, {"key a", "key F1"}},
        {0x04, {"key a", "key F1", "key Ctrl-D"}},
    };
    for (const auto& [byte, trace] : reads) {
      front.KeyTaken(front.Context, byte);
      EXPECT_EQ(TraceSeen, trace) << "after byte " << int(byte);
    }

    TraceSeen.clear();
    LiveKeyTyped(KeyNamed("b"), true);
    EXPECT_EQ(KeyboardCount(), before + 3) << "a typed key while a script runs";
    EXPECT_FALSE(LiveFront.BreakPressed);
    LiveKeyTyped(KeyNamed("Break"), true);
    EXPECT_TRUE(LiveFront.BreakPressed);
    front.KeyTaken(front.Context, 'b');
    EXPECT_EQ(TraceSeen, std::vector<std::string>{"key Break"});
  });
}

}   // namespace
