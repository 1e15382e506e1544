// The expanded memory manager (INT 67h, functions 41h, 43h, 44h, 45h; AH = 0 is success).
#pragma once
#include <cstdint>
#include "pc/types.h"

constexpr uint16_t EmsFrameSegment = 0xE000;
// The manager's device header (name "EMMXXXX0" at offset 0Ah) and its INT 67h entry.
constexpr uint16_t EmsDeviceSegment = 0x0C80;

void Int67(Regs& regs);
