// The expanded memory manager (INT 67h, functions 41h, 43h, 44h, 45h; AH = 0 is success).
#pragma once
#include <cstdint>
#include "pc/types.h"

constexpr uint16_t EmsFrameSegment = 0xE000;
// The manager's device header (name "EMMXXXX0" at offset 0Ah) and its INT 67h entry.
constexpr uint16_t EmsDeviceSegment = 0x0C80;

void EmsManagerReset(uint32_t freeKb);   // 0: no manager
void Int67(Regs& regs);
// Tests: make the n-th call (1 = the next) of one function fail with an error status.
void EmsFailCall(uint8_t function, int nth = 1);
bool EmsAnyAllocated();
