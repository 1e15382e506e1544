// The command loop with its one-picture look-ahead and slide-show timing.
#pragma once
#include <cstdint>

struct LoopStateRecord {
  uint16_t ShowRunning = 0;
  uint16_t ResumeArmed = 0;
  uint32_t ShowStartMs = 0;
  uint32_t ShowNowMs = 0;
  int32_t SliceMs = 0;
  int16_t CurrentKey = 0;
  uint16_t JumpToTop = 0;   // set by Advance: go on at the loop top, not after the dispatch
};
extern LoopStateRecord LoopState;

void ResetLoopState();
// One of the ten waiting slices: what is left of the delay after the pre-load, a tenth of it.
int32_t SliceFor(uint32_t startMs, uint32_t nowMs, int32_t delayMs);
[[noreturn]] void RunCommandLoop();
void Advance();
// Back to the restart point of the command loop, with what the calls left behind put back.
[[noreturn]] void ReturnToRestartPoint();
