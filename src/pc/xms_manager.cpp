// The extended memory driver: found through INT 2Fh, then called at its entry with AH the
// function: 00h version, 08h free memory, 09h allocate, 0Ah free, 0Bh move.
#include "pc/xms_manager.h"

#include <cstring>

#include "pc/devices.h"
#include "pc/handle_table.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"

constexpr int MaxHandles = 64;   // handles 1 to 64
constexpr FarAddress XmsEntryAddress{0x0CA0, 0x0000};

// Error codes in BL.
constexpr uint8_t XmsNotImplemented = 0x80;
constexpr uint8_t XmsDriverError = 0x8E;
constexpr uint8_t XmsNoMemory = 0xA0;
constexpr uint8_t XmsNoHandles = 0xA1;
constexpr uint8_t XmsBadHandle = 0xA2;
constexpr uint8_t XmsBadSourceHandle = 0xA3;
constexpr uint8_t XmsBadSourceOffset = 0xA4;
constexpr uint8_t XmsBadDestinationHandle = 0xA5;
constexpr uint8_t XmsBadDestinationOffset = 0xA6;
constexpr uint8_t XmsBadLength = 0xA7;

struct XmsRecord {
  bool Present = false;
  uint32_t FreeKb = 0;
  MemoryBlock Blocks[MaxHandles + 1];   // index = handle (0 is conventional memory); Units KB
  FaultPlan Faults;
};
static XmsRecord XmsMemory;

void XmsManagerReset(uint32_t freeKb) {
  XmsMemory = XmsRecord{};
  XmsMemory.Present = freeKb > 0;
  XmsMemory.FreeKb = freeKb;
}

void XmsFailCall(uint8_t function, int nth) { PlanFailure(XmsMemory.Faults, function, nth); }

bool XmsAnyAllocated() { return AnyAllocated(XmsMemory.Blocks); }

// The multiplex interrupt: 4300h installation check, 4310h entry address in ES:BX.
void Int2F(Regs& regs) {
  if (!XmsMemory.Present) return;
  if (regs.AX == 0x4300) {
    regs.SetAL(0x80);
  } else if (regs.AX == 0x4310) {
    regs.ES = XmsEntryAddress.Segment;
    regs.BX = XmsEntryAddress.Offset;
  }
}

static bool InjectedFailure(uint8_t function) { return InjectedFailure(XmsMemory.Faults, function); }

static void Fail(Regs& regs, uint8_t error) {
  regs.AX = 0;
  regs.SetBL(error);
}

// 09h: DX kilobytes -> DX handle.
static void Allocate(Regs& regs) {
  uint16_t kb = regs.DX;
  uint16_t handle = FreeHandle(XmsMemory.Blocks);
  uint8_t error = 0;
  if (InjectedFailure(0x09) || kb > XmsMemory.FreeKb) error = XmsNoMemory;
  else if (handle == 0) error = XmsNoHandles;
  if (error) {
    PcTrace("xms alloc %u -> fail", unsigned(kb));
    Fail(regs, error);
    return;
  }
  MemoryBlock& block = XmsMemory.Blocks[handle];
  block.Used = true;
  block.Units = kb;
  block.Bytes = ZeroedBytes(size_t(kb) * 1024);
  XmsMemory.FreeKb -= kb;
  regs.AX = 1;
  regs.DX = handle;
  PcTrace("xms alloc %u -> %u", unsigned(kb), unsigned(handle));
}

// 0Ah: frees handle DX.
static void Free(Regs& regs) {
  if (InjectedFailure(0x0A)) return Fail(regs, XmsDriverError);
  MemoryBlock* block = BlockOf(XmsMemory.Blocks, regs.DX);
  if (!block) return Fail(regs, XmsBadHandle);
  XmsMemory.FreeKb += block->Units;
  *block = MemoryBlock{};
  regs.AX = 1;
  PcTrace("xms free %u", unsigned(regs.DX));
}

// One side of a move: the block's bytes at offset, or the program buffer for handle 0. Null when
// the handle is bad or the range leaves the block; error says which.
static uint8_t* MoveSide(uint16_t handle, uint32_t offset, uint32_t length, uint8_t* buffer, uint8_t badHandle,
                         uint8_t badOffset, uint8_t& error) {
  if (handle == 0) {
    if (!buffer && length > 0) error = badOffset;
    return buffer;
  }
  MemoryBlock* block = BlockOf(XmsMemory.Blocks, handle);
  if (!block) {
    error = badHandle;
    return nullptr;
  }
  if (uint64_t(offset) + length > block->Bytes.size()) {
    error = badOffset;
    return nullptr;
  }
  return block->Bytes.data() + offset;
}

// 0Bh: the move the record describes, byte for byte; the length must be even.
static void MoveBlock(Regs& regs, const XmsMoveRecord* move) {
  if (InjectedFailure(0x0B)) return Fail(regs, XmsDriverError);
  if (!move) return Fail(regs, XmsBadSourceOffset);
  if (move->Length & 1) return Fail(regs, XmsBadLength);
  uint8_t error = 0;
  uint8_t* source = MoveSide(move->SourceHandle, move->SourceOffset, move->Length, move->Buffer, XmsBadSourceHandle,
                             XmsBadSourceOffset, error);
  if (error) return Fail(regs, error);
  uint8_t* destination = MoveSide(move->DestinationHandle, move->DestinationOffset, move->Length, move->Buffer,
                                  XmsBadDestinationHandle, XmsBadDestinationOffset, error);
  if (error) return Fail(regs, error);
  if (move->Length > 0 && source != destination) std::memmove(destination, source, move->Length);
  regs.AX = 1;
}

void XmsCall(FarAddress entry, Regs& regs, const XmsMoveRecord* move) {
  bool ours = XmsMemory.Present && entry.Segment == XmsEntryAddress.Segment && entry.Offset == XmsEntryAddress.Offset;
  if (!ours) return Fail(regs, XmsNotImplemented);
  uint8_t function = regs.AH();
  switch (function) {
    case 0x00:   // version 3.00, driver revision in BX, no HMA
      regs.AX = 0x0300;
      regs.BX = 0x0100;
      regs.DX = 0;
      return;
    case 0x08: {   // largest free block and total free, in KB
      if (InjectedFailure(function)) return Fail(regs, XmsDriverError);
      uint16_t free = uint16_t(XmsMemory.FreeKb > 0xFFFF ? 0xFFFF : XmsMemory.FreeKb);
      regs.AX = free;
      regs.DX = free;
      regs.SetBL(0);
      return;
    }
    case 0x09: return Allocate(regs);
    case 0x0A: return Free(regs);
    case 0x0B: return MoveBlock(regs, move);
    default: return Fail(regs, XmsNotImplemented);
  }
}
