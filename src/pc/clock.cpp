// The PC's clock: virtual time that only waits move, or the host's steady clock with real sleeps.
#include "pc/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "pc/keyboard.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

struct ClockRecord {
  ClockKind Kind = ClockKind::Virtual;
  uint64_t VirtualMs = 0;
  uint32_t Waits = 0;
  std::chrono::steady_clock::time_point PowerOn = {};
};
static ClockRecord Clock;

void ClockReset(ClockKind kind) {
  Clock = ClockRecord{};
  Clock.Kind = kind;
  Clock.PowerOn = std::chrono::steady_clock::now();
}

uint64_t ClockNowMs() {
  if (Clock.Kind == ClockKind::Virtual) return Clock.VirtualMs;
  auto elapsed = std::chrono::steady_clock::now() - Clock.PowerOn;
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void ClockAdvance(uint64_t ms) {
  if (Clock.Kind == ClockKind::Virtual) Clock.VirtualMs += ms;
}

#ifdef __EMSCRIPTEN__
// In a browser a step is the whole wait: the page ends the sleep early when it has a key or a
// Break for the program, so a long slide-show delay costs nothing.
constexpr uint64_t IdleStepMs = UINT64_MAX;
#else
constexpr uint64_t IdleStepMs = 10;
#endif

uint32_t ClockWaitCount() { return Clock.Waits; }

// Whether Ctrl-Break is pressed, leaving the flag for DOS to take.
static bool BreakPending() {
  if (!KeyboardTakeBreak()) return false;
  KeyboardPressBreak();
  return true;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_ASYNC_JS(void, SleepInPage, (double ms), {
  await (Module.clockSleep ? Module.clockSleep(ms) : new Promise(function(resolve) { setTimeout(resolve, ms); }));
});
// clang-format on
#endif

// One step of a real-time wait. In a browser the sleep gives the page its thread back until the
// step is over (or the page ends it), so the program's loops run unchanged.
static void SleepStep(uint64_t ms) {
#ifdef __EMSCRIPTEN__
  SleepInPage(double(ms));
#else
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
}

// On the real clock the wait sleeps in short steps and lets the front end idle between them.
void WaitMs(uint16_t ms) {
  ++Clock.Waits;
  if (Clock.Kind == ClockKind::Virtual) {
    Clock.VirtualMs += ms;
    return;
  }
  const uint64_t end = ClockNowMs() + ms;
  for (uint64_t now = ClockNowMs(); now < end && !BreakPending(); now = ClockNowMs()) {
    SleepStep(std::min(end - now, IdleStepMs));
    if (Pc.Front.Idle) Pc.Front.Idle(Pc.Front.Context);
  }
}
