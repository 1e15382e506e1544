// The PC's clock: virtual time moves only by waits and advances; the real clock is not moved by them.
#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/keyboard.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Clock, VirtualTimeMovesByWaitsAndAdvancesOnly) {
  ClockReset(ClockKind::Virtual);
  EXPECT_EQ(ClockNowMs(), 0u);
  WaitMs(65535);
  WaitMs(0);
  EXPECT_EQ(ClockNowMs(), 65535u);
  ClockAdvance(5000000000ull);   // beyond 32 bits of milliseconds
  EXPECT_EQ(ClockNowMs(), 5000065535ull);
  ClockReset(ClockKind::Virtual);
  EXPECT_EQ(ClockNowMs(), 0u);
}

TEST(Clock, RealClockIsNotMovedByAdvance) {
  ClockReset(ClockKind::Real);
  uint64_t before = ClockNowMs();
  ClockAdvance(1000000000ull);
  uint64_t after = ClockNowMs();
  EXPECT_GE(after, before);
  EXPECT_LT(after - before, 1000000000ull);
  WaitMs(2);
  EXPECT_GT(ClockNowMs(), before);   // a real wait does pass time
}

int IdleCalls = 0;
uint64_t IdleUntil = 0;
void CountIdle(void*, uint64_t untilMs) {
  ++IdleCalls;
  IdleUntil = untilMs;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(Clock, RealWaitsLetTheFrontEndIdleAndVirtualWaitsDoNot) {
  FrontEnd front;
  front.Idle = CountIdle;
  PcReset(PcConfig{}, front);   // virtual clock
  IdleCalls = 0;
  WaitMs(50);
  EXPECT_EQ(IdleCalls, 0);
  PcConfig real;
  real.Clock = ClockKind::Real;
  PcReset(real, front);
  const uint64_t start = ClockNowMs();
  WaitMs(25);
  EXPECT_GE(IdleCalls, 1);
  EXPECT_GE(IdleUntil, start + 25);   // the front end is told when the wait ends
  EXPECT_GE(ClockNowMs(), start + 25);
}

// A front end that sleeps through the whole wait is called once for it.
void SleepUntil(void*, uint64_t untilMs) {
  ++IdleCalls;
  while (ClockNowMs() < untilMs) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Clock, ARealWaitIsHandedToTheFrontEndWhole) {
  FrontEnd front;
  front.Idle = SleepUntil;
  PcConfig real;
  real.Clock = ClockKind::Real;
  PcReset(real, front);
  IdleCalls = 0;
  WaitMs(120);
  EXPECT_EQ(IdleCalls, 1);
}

void PressBreakAtIdle(void*, uint64_t) {
  ++IdleCalls;
  KeyboardPressBreak();
}

TEST(Clock, ARealWaitEndsAtTheStepWhereBreakIsPressedAndLeavesTheBreakForDos) {
  FrontEnd front;
  front.Idle = PressBreakAtIdle;
  PcConfig real;
  real.Clock = ClockKind::Real;
  PcReset(real, front);
  IdleCalls = 0;
  const uint32_t waits = ClockWaitCount();
  WaitMs(60000);   // a minute, were it not for the Break
  EXPECT_EQ(IdleCalls, 1);
  EXPECT_EQ(ClockWaitCount(), waits + 1);
  EXPECT_TRUE(KeyboardTakeBreak());   // still there for the program's next keyboard call
  KeyboardPressBreak();
  WaitMs(60000);   // pressed before the wait: it does not start
  EXPECT_EQ(IdleCalls, 1);
}

}   // namespace
