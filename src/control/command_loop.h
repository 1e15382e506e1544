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
};
extern LoopStateRecord LoopState;

// Unwinds to the restart point of the command loop.
struct RestartLoop {};

void ResetLoopState();
[[noreturn]] void RunCommandLoop();
void Advance();
[[noreturn]] void ReturnToRestartPoint();
