// Time: a real clock for a window, a virtual one for headless runs where waits and blocking key
// reads only move it, so a run is quick and always the same.
#pragma once
#include <cstdint>
#include "pc/pc.h"

void ClockReset(ClockKind kind);
uint64_t ClockNowMs();          // milliseconds since power-on
void ClockAdvance(uint64_t ms); // virtual clock only; no effect on the real one
void WaitMs(uint16_t ms);       // the program's millisecond busy wait
