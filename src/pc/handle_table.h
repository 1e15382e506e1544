// What the EMS manager and the XMS driver share: blocks of zeroed memory by handle (index 0 is
// no handle) and the failures a test plans for the calls of one function.
#pragma once
#include <cstddef>
#include <cstdint>
#include "pc/zeroed_bytes.h"

struct MemoryBlock {
  bool Used = false;
  ZeroedBytes Bytes;
  uint16_t Units = 0;   // its size in the manager's units: 16 KB pages (EMS), kilobytes (XMS)
};

// The block a handle holds, or null for a handle out of range or not allocated.
template <size_t N>
MemoryBlock* BlockOf(MemoryBlock (&blocks)[N], uint16_t handle) {
  if (handle == 0 || handle >= N) return nullptr;
  return blocks[handle].Used ? &blocks[handle] : nullptr;
}

// The lowest handle not allocated, or 0 when every one is.
template <size_t N>
uint16_t FreeHandle(const MemoryBlock (&blocks)[N]) {
  for (uint16_t handle = 1; handle < N; ++handle)
    if (!blocks[handle].Used) return handle;
  return 0;
}

template <size_t N>
bool AnyAllocated(const MemoryBlock (&blocks)[N]) {
  for (const MemoryBlock& block : blocks)
    if (block.Used) return true;
  return false;
}

// Per function: the call that is to fail (1 = the next), 0 none.
struct FaultPlan {
  int Countdown[256] = {};
};

inline void PlanFailure(FaultPlan& plan, uint8_t function, int nth) { plan.Countdown[function] = nth; }

// True when a test asked this call of the function to fail.
inline bool InjectedFailure(FaultPlan& plan, uint8_t function) {
  int& countdown = plan.Countdown[function];
  return countdown > 0 && --countdown == 0;
}
