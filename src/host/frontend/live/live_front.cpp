#include "host/frontend/live/live_front.h"

#include <algorithm>

#include "host/frontend/headless/headless.h"
#include "host/frontend/live/live_shown.h"
#include "host/script/key_record.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/screen.h"

LiveFrontRecord LiveFront;

// While the program runs, looking at its screen takes at most a fifth of its time: after a look
// that took L ms the next comes at least 4 L ms later.
constexpr double LookCostFactor = 4;

void LiveFrontReset() {
  LiveFront = LiveFrontRecord{};
  LiveShownReset();
}

// The headless front end's trace, which is there only when the trace goes somewhere.
static void TraceLine(const char* line) {
  if (LiveFront.Inner.Trace) LiveFront.Inner.Trace(nullptr, line);
}

void LivePressBreak() {
  TraceLine("key Break");
  KeyboardPressBreak();
  LiveFront.BreakPressed = true;
  RecordTypedKey("Break", ClockNowMs(), ClockNowMs());
}

void LiveKeyTyped(const ScriptKey& key, bool scriptRuns) {
  if (key.IsBreak) {
    LivePressBreak();
    return;
  }
  if (scriptRuns) return;
  KeyboardPush(key.Character, key.Scan);
  LiveFront.Typed.push_back(TypedKey{key, ClockNowMs()});
}

// Script keys are traced by the headless hooks; a typed key is named (and recorded) at its first
// byte.
static void OnKeyTaken(void* context, uint8_t byte) {
  LiveFrontRecord& live = *static_cast<LiveFrontRecord*>(context);
  if (Headless.KeyInBuffer) {
    live.Inner.KeyTaken(nullptr, byte);
    return;
  }
  if (live.SecondByteDue) {
    live.SecondByteDue = false;
    return;
  }
  if (live.Typed.empty()) return;
  const TypedKey typed = live.Typed.front();
  live.Typed.pop_front();
  TraceLine(("key " + typed.Key.Name).c_str());
  RecordTypedKey(typed.Key.Name, typed.TypedMs, ClockNowMs());
  live.SecondByteDue = typed.Key.Character == 0;
}

FrontEnd LiveFrontEnd(void (*statusCheck)(void*), void (*needKey)(void*), void (*idle)(void*, uint64_t untilMs)) {
  LiveFront.Inner = HeadlessFrontEnd();
  FrontEnd front = LiveFront.Inner;
  front.Context = &LiveFront;
  front.StatusCheck = statusCheck;
  front.NeedKey = needKey;
  front.Idle = idle;
  front.KeyTaken = OnKeyTaken;
  return front;
}

bool LiveScreenMayHaveChanged() {
  LiveFrontRecord& live = LiveFront;
  live.SeenWaits = ClockWaitCount();
  ScreenRegisters(live.State);
  if (live.Seen && live.SeenWrites == ScreenWrites() && live.State == live.SeenState) return false;
  std::swap(live.SeenState, live.State);
  live.SeenWrites = ScreenWrites();
  live.Seen = true;
  return true;
}

bool LiveWaitedSinceLook() { return ClockWaitCount() != LiveFront.SeenWaits; }

void LiveLookAtScreen(double nowMs, double leastGapMs, double (*clockMs)(), void (*look)()) {
  LiveFrontRecord& live = LiveFront;
  if (nowMs - live.LastLookMs < live.LookGapMs) return;
  look();
  live.LastLookMs = clockMs();
  live.LookGapMs = std::max(leastGapMs, (live.LastLookMs - nowMs) * LookCostFactor);
}
