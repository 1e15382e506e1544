// The PC's clock: virtual time that only waits move, or the host's steady clock with real sleeps.
#include "pc/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "pc/devices.h"
#include "pc/keyboard.h"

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
  if (kind != ClockKind::Virtual) Clock.PowerOn = std::chrono::steady_clock::now();   // virtual time never reads it
}

uint64_t ClockNowMs() {
  if (Clock.Kind == ClockKind::Virtual) return Clock.VirtualMs;
  auto elapsed = std::chrono::steady_clock::now() - Clock.PowerOn;
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void ClockAdvance(uint64_t ms) {
  if (Clock.Kind == ClockKind::Virtual) Clock.VirtualMs += ms;
}

constexpr uint64_t IdleStepMs = 10;

uint32_t ClockWaitCount() { return Clock.Waits; }

// Whether Ctrl-Break is pressed, leaving the flag for DOS to take.
static bool BreakPending() {
  if (!KeyboardTakeBreak()) return false;
  KeyboardPressBreak();
  return true;
}

// On the real clock the front end sleeps through the wait, until its end or until it has a key or
// a Break for the program (without a front end, the clock sleeps in short steps).
void WaitMs(uint16_t ms) {
  ++Clock.Waits;
  if (Clock.Kind == ClockKind::Virtual) {
    Clock.VirtualMs += ms;
    return;
  }
  const uint64_t end = ClockNowMs() + ms;
  for (uint64_t now = ClockNowMs(); now < end && !BreakPending(); now = ClockNowMs()) {
    if (Pc.Front.Idle) Pc.Front.Idle(Pc.Front.Context, end);
    else std::this_thread::sleep_for(std::chrono::milliseconds(std::min(end - now, IdleStepMs)));
  }
}
