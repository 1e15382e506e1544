// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "pc/clock.h"
void ClockReset(ClockKind) {}
uint64_t ClockNowMs() { return 0; }
void ClockAdvance(uint64_t) {}
void WaitMs(uint16_t) {}
