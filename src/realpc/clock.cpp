// The millisecond busy wait on the real PC: the 8253 timer's channel 0, which the BIOS runs at
// 1 193 182 Hz in mode 3 (the count falls by 2 per input clock and starts again twice per 55 ms
// tick), measured between reads; the BIOS tick count at 0040:006C bounds it when reads were far
// apart (interrupts, a slow machine).
#include "pc/clock.h"
#include "pc/far_memory.h"
#include "pc/port_io.h"

constexpr uint32_t TimerHz = 1193182;
constexpr uint32_t ClocksPerTick = 65536;

static uint16_t TimerCount() {
  bool enabled = InterruptsEnabled();
  DisableInterrupts();
  PortOut8(0x43, 0x00);   // latch channel 0
  uint8_t low = PortIn8(0x40);
  uint8_t high = PortIn8(0x40);
  if (enabled) EnableInterrupts();
  return uint16_t(low | high << 8);
}

static uint32_t BiosTicks() { return uint32_t(FarRead16(0x40, 0x6C)) | uint32_t(FarRead16(0x40, 0x6E)) << 16; }

void WaitMs(uint16_t ms) {
  const uint32_t wanted = uint32_t(ms) * (TimerHz / 1000) + uint32_t(ms) * (TimerHz % 1000) / 1000;
  const uint32_t startTicks = BiosTicks();
  uint16_t last = TimerCount();
  uint32_t clocks = 0;
  while (clocks < wanted) {
    uint16_t now = TimerCount();
    clocks += uint16_t(last - now) / 2;
    last = now;
    uint32_t ticks = BiosTicks() - startTicks;
    uint32_t least = ticks > 1 ? (ticks - 1) * ClocksPerTick : 0;
    if (clocks < least) clocks = least;
  }
}
