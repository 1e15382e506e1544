// The expanded memory manager: 16 KB logical pages held by handles, four physical pages in the
// frame at E000h, and the INT 67h functions the program uses (40h-45h).
#include "pc/ems_manager.h"

#include <cstring>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/handle_table.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"

constexpr uint32_t PageSize = 0x4000;
constexpr int PhysicalPages = 4;
constexpr int MaxHandles = 255;   // handles 1 to 255
constexpr uint32_t FrameStart = uint32_t(EmsFrameSegment) << 4;
constexpr uint32_t FrameEnd = FrameStart + PhysicalPages * PageSize;

// Status codes in AH.
constexpr uint8_t EmsOk = 0x00;
constexpr uint8_t EmsSoftwareError = 0x80;
constexpr uint8_t EmsBadHandle = 0x83;
constexpr uint8_t EmsBadFunction = 0x84;
constexpr uint8_t EmsNoHandles = 0x85;
constexpr uint8_t EmsTooManyPages = 0x87;     // more than the manager has at all
constexpr uint8_t EmsNotEnoughPages = 0x88;   // more than are free now
constexpr uint8_t EmsZeroPages = 0x89;
constexpr uint8_t EmsBadLogicalPage = 0x8A;
constexpr uint8_t EmsBadPhysicalPage = 0x8B;

struct EmsRecord {
  bool Present = false;
  uint16_t TotalPages = 0;
  uint16_t FreePages = 0;
  MemoryBlock Blocks[MaxHandles + 1];   // index = handle; Units pages of 16 KB
  uint8_t* Frame[PhysicalPages] = {};   // the logical page mapped there, or none
  uint16_t FrameHandle[PhysicalPages] = {};
  FaultPlan Faults;
};
static EmsRecord EmsMemory;

// The mapped bytes behind a frame address, or null when no page is mapped there.
static uint8_t* FrameByte(uint32_t linear) {
  uint32_t offset = linear - FrameStart;
  uint8_t* page = EmsMemory.Frame[offset / PageSize];
  return page ? page + offset % PageSize : nullptr;
}

static uint8_t FrameRead(uint32_t linear) {
  uint8_t* byte = FrameByte(linear);
  return byte ? *byte : 0xFF;
}

static void FrameWrite(uint32_t linear, uint8_t value) {
  if (uint8_t* byte = FrameByte(linear)) *byte = value;
}

// Block copies split at physical page boundaries; an unmapped page reads FFh and drops writes.
static void FrameReadBlock(uint32_t linear, uint8_t* destination, uint32_t count) {
  while (count > 0) {
    uint32_t run = PageSize - (linear - FrameStart) % PageSize;
    if (run > count) run = count;
    uint8_t* source = FrameByte(linear);
    if (source) std::memcpy(destination, source, run);
    else std::memset(destination, 0xFF, run);
    linear += run;
    destination += run;
    count -= run;
  }
}

static void FrameWriteBlock(uint32_t linear, const uint8_t* source, uint32_t count) {
  while (count > 0) {
    uint32_t run = PageSize - (linear - FrameStart) % PageSize;
    if (run > count) run = count;
    if (uint8_t* destination = FrameByte(linear)) std::memcpy(destination, source, run);
    linear += run;
    source += run;
    count -= run;
  }
}

constexpr uint16_t EmsEntryOffset = 0x0012;

// The manager's character-device header, where a program looks for it through the INT 67h
// vector: next driver FFFF:FFFF, attribute C000h, the name "EMMXXXX0" at offset 0Ah, then the
// INT 67h entry (an IRET) after it.
static void InstallDeviceHeader() {
  const uint16_t segment = EmsDeviceSegment;
  FarWrite16(segment, 0x0000, 0xFFFF);
  FarWrite16(segment, 0x0002, 0xFFFF);
  FarWrite16(segment, 0x0004, 0xC000);
  FarWriteBlock(segment, 0x000A, reinterpret_cast<const uint8_t*>("EMMXXXX0"), 8);
  FarWrite8(segment, EmsEntryOffset, 0xCF);
  DosSetVector(0x67, FarAddress{segment, EmsEntryOffset});
}

void EmsManagerReset(uint32_t freeKb) {
  EmsMemory = EmsRecord{};
  if (freeKb == 0) return;
  uint32_t pages = freeKb / 16;
  EmsMemory.Present = true;
  EmsMemory.TotalPages = uint16_t(pages > 0xFFFF ? 0xFFFF : pages);
  EmsMemory.FreePages = EmsMemory.TotalPages;
  MapRegion(MemoryRegion{FrameStart, FrameEnd, FrameRead, FrameWrite, FrameReadBlock, FrameWriteBlock});
  InstallDeviceHeader();
}

void EmsFailCall(uint8_t function, int nth) { PlanFailure(EmsMemory.Faults, function, nth); }

bool EmsAnyAllocated() { return AnyAllocated(EmsMemory.Blocks); }

static bool InjectedFailure(uint8_t function) { return InjectedFailure(EmsMemory.Faults, function); }

// 43h: BX pages -> DX handle.
static uint8_t Allocate(Regs& regs) {
  uint16_t pages = regs.BX;
  uint16_t handle = FreeHandle(EmsMemory.Blocks);
  uint8_t status = EmsOk;
  if (InjectedFailure(0x43)) status = EmsNotEnoughPages;
  else if (pages == 0) status = EmsZeroPages;
  else if (pages > EmsMemory.TotalPages) status = EmsTooManyPages;
  else if (pages > EmsMemory.FreePages) status = EmsNotEnoughPages;
  else if (handle == 0) status = EmsNoHandles;
  if (status != EmsOk) {
    PcTrace("ems alloc %u -> fail", unsigned(pages));
    return status;
  }
  MemoryBlock& block = EmsMemory.Blocks[handle];
  block.Used = true;
  block.Units = pages;
  block.Bytes = ZeroedBytes(size_t(pages) * PageSize);
  EmsMemory.FreePages = uint16_t(EmsMemory.FreePages - pages);
  regs.DX = handle;
  PcTrace("ems alloc %u -> %u", unsigned(pages), unsigned(handle));
  return EmsOk;
}

// 44h: logical page BX of handle DX into physical page AL; BX = FFFFh unmaps the physical page.
static uint8_t Map(const Regs& regs) {
  if (InjectedFailure(0x44)) return EmsSoftwareError;
  MemoryBlock* block = BlockOf(EmsMemory.Blocks, regs.DX);
  if (!block) return EmsBadHandle;
  uint8_t physical = regs.AL();
  if (physical >= PhysicalPages) return EmsBadPhysicalPage;
  if (regs.BX == 0xFFFF) {
    EmsMemory.Frame[physical] = nullptr;
    EmsMemory.FrameHandle[physical] = 0;
    return EmsOk;
  }
  if (regs.BX >= block->Units) return EmsBadLogicalPage;
  EmsMemory.Frame[physical] = block->Bytes.data() + size_t(regs.BX) * PageSize;
  EmsMemory.FrameHandle[physical] = regs.DX;
  return EmsOk;
}

// 45h: frees handle DX; its pages leave the frame.
static uint8_t Free(const Regs& regs) {
  if (InjectedFailure(0x45)) return EmsSoftwareError;
  MemoryBlock* block = BlockOf(EmsMemory.Blocks, regs.DX);
  if (!block) return EmsBadHandle;
  for (int i = 0; i < PhysicalPages; ++i) {
    if (EmsMemory.FrameHandle[i] != regs.DX) continue;
    EmsMemory.Frame[i] = nullptr;
    EmsMemory.FrameHandle[i] = 0;
  }
  EmsMemory.FreePages = uint16_t(EmsMemory.FreePages + block->Units);
  *block = MemoryBlock{};
  PcTrace("ems free %u", unsigned(regs.DX));
  return EmsOk;
}

static uint8_t Dispatch(Regs& regs) {
  uint8_t function = regs.AH();
  switch (function) {
    case 0x40:   // status
      return InjectedFailure(function) ? EmsSoftwareError : EmsOk;
    case 0x41:   // page frame segment in BX
      if (InjectedFailure(function)) return EmsSoftwareError;
      regs.BX = EmsFrameSegment;
      return EmsOk;
    case 0x42:   // BX free pages, DX total pages
      if (InjectedFailure(function)) return EmsSoftwareError;
      regs.BX = EmsMemory.FreePages;
      regs.DX = EmsMemory.TotalPages;
      return EmsOk;
    case 0x43: return Allocate(regs);
    case 0x44: return Map(regs);
    case 0x45: return Free(regs);
    default: return EmsBadFunction;
  }
}

// Without a manager the vector leads nowhere: the registers come back as they were.
void Int67(Regs& regs) {
  if (!EmsMemory.Present) return;
  regs.SetAH(Dispatch(regs));
}
