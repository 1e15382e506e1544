// Time: a real clock for a window, a virtual one for headless runs where only waits, blocking key
// reads and the front end's cost of each status check move it, so a run is quick and always the
// same.
#pragma once
#include <cstdint>

uint64_t ClockNowMs();            // milliseconds since power-on
void ClockAdvance(uint64_t ms);   // virtual clock only; no effect on the real one
// The program's millisecond busy wait. On the real clock it returns early once Ctrl-Break is
// pressed, so the break is noticed at the program's next keyboard call.
void WaitMs(uint16_t ms);
// Counts the waits begun since power-on: a front end that idles during a wait can tell whether
// the program ran (and so may have drawn) since it last looked.
uint32_t ClockWaitCount();
