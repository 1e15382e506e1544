// The expanded memory manager: allocation by pages, mapping through the frame at E000h, status
// codes, injected failures and the leak query.
#include "pc/ems_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "support/trace_lines.h"

namespace {

// Drives the expanded memory manager the way a DOS program does: registers go in through Int67, a
// status comes back in AH, and the bytes are then checked by far reads and writes in the frame. A
// test calls Start first, which resets the machine with a given amount of EMS and points its trace
// output at the fixture's own list. Allocate and Map wrap Call for steps that must succeed, while
// tests of refusals use Call directly and inspect AH. GoogleTest builds a new fixture for each
// test, so Trace begins empty.
class Ems : public ::testing::Test {
 protected:
  std::vector<std::string> Trace;
  // Trace is not emptied here, so a test that starts the machine more than once must not expect
  // only the last run's lines.
  void Start(uint32_t emsKb) {
    PcConfig config;
    config.EmsKb = emsKb;
    FrontEnd front;
    front.Context = &Trace;
    front.Trace = CollectTrace;
    PcReset(config, front);
  }
  // The function number goes in AH and al in AL, so function 44h with physical page 3 gives AX =
  // 4403h.
  static Regs Call(uint8_t function, uint16_t bx = 0, uint16_t dx = 0, uint8_t al = 0) {
    Regs regs;
    regs.AX = uint16_t(function << 8 | al);
    regs.BX = bx;
    regs.DX = dx;
    Int67(regs);
    return regs;
  }
  // EXPECT does not stop the test, so after a refused allocation DX is still returned as if it
  // were a handle.
  static uint16_t Allocate(uint16_t pages) {
    Regs regs = Call(0x43, pages);
    EXPECT_EQ(regs.AH(), 0);
    return regs.DX;
  }
  // Call takes BX before DX, hence the logical page comes ahead of the handle.
  static void Map(uint16_t handle, uint8_t physical, uint16_t logical) {
    EXPECT_EQ(Call(0x44, logical, handle, physical).AH(), 0);
  }
};

// i * 7 alone repeats every 256 bytes, which would hide a 1 KB row landing in the wrong place. The
// i / 251 term breaks this: offset 0 holds seed, offset 1024 holds seed + 4.
std::vector<uint8_t> Pattern(uint8_t seed, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + i / 251);
  return bytes;
}

TEST_F(Ems, BytesWrittenThroughTheFrameStayInTheirLogicalPage) {
  Start(4096);
  uint16_t handle = Allocate(3);
  std::vector<uint8_t> first = Pattern(1, 0x4000), second = Pattern(2, 0x4000);
  Map(handle, 0, 0);
  FarWriteBlock(EmsFrameSegment, 0, first.data(), 0x4000);
  Map(handle, 0, 1);
  for (int row = 0; row < 16; ++row)   // as the store does: 1 KB rows
    FarWriteBlock(EmsFrameSegment, uint16_t(row * 1024), second.data() + row * 1024, 1024);
  Map(handle, 0, 0);
  std::vector<uint8_t> back(0x4000);
  FarReadBlock(back.data(), EmsFrameSegment, 0, 0x4000);
  EXPECT_EQ(back, first);
  Map(handle, 2, 1);   // the same logical page seen through another physical page
  FarReadBlock(back.data(), EmsFrameSegment, 0x8000, 0x4000);
  EXPECT_EQ(back, second);
  // Offset 8005h is byte 5 of physical page 2, so the change must show at 0005h once logical page
  // 1 is mapped to physical page 0.
  FarWrite8(EmsFrameSegment, 0x8005, 0xAB);
  Map(handle, 0, 1);
  EXPECT_EQ(FarRead8(EmsFrameSegment, 0x0005), 0xAB);
}

TEST_F(Ems, BlockCopiesCrossPhysicalPagesAndUnmappedPagesReadFF) {
  Start(4096);
  uint16_t handle = Allocate(2);
  // The logical pages are mapped in reverse, so bytes adjacent in the frame are not adjacent in
  // the allocation and a copy must translate each page separately.
  Map(handle, 0, 1);
  Map(handle, 1, 0);
  std::vector<uint8_t> bytes = Pattern(9, 32);
  FarWriteBlock(EmsFrameSegment, 0x3FF0, bytes.data(), 32);   // 16 bytes in each physical page
  Map(handle, 0, 0);
  Map(handle, 1, 1);
  std::vector<uint8_t> back(16);
  FarReadBlock(back.data(), EmsFrameSegment, 0x0000, 16);   // start of logical page 0
  EXPECT_EQ(back, std::vector<uint8_t>(bytes.begin() + 16, bytes.end()));
  FarReadBlock(back.data(), EmsFrameSegment, 0x7FF0, 16);   // end of logical page 1
  EXPECT_EQ(back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16));
  std::vector<uint8_t> unmapped(4);
  FarReadBlock(unmapped.data(), EmsFrameSegment, 0xC000, 4);
  EXPECT_EQ(unmapped, std::vector<uint8_t>(4, 0xFF));
  EXPECT_EQ(FarRead8(EmsFrameSegment, 0xFFFF), 0xFF);
}

TEST_F(Ems, FunctionsAnswerWithStatusInAH) {
  Start(64);   // 4 pages
  EXPECT_EQ(Call(0x41).BX, 0xE000);
  Regs counts = Call(0x42);
  EXPECT_EQ(counts.BX, 4);
  EXPECT_EQ(counts.DX, 4);
  uint16_t handle = Allocate(3);
  EXPECT_EQ(handle, 1);
  // Handle 1 holds 3 of the 4 pages here. Asking for 2 exceeds the one free page (88h), asking for
  // 5 exceeds the total (87h). Logical pages count from 0, so 2 is the last valid one and 3 is
  // refused.
  struct Case {
    const char* Name;
    uint8_t Function;
    uint16_t BX, DX;
    uint8_t AL;
    uint8_t Status;
  } cases[] = {
      {"allocate more than are free", 0x43, 2, 0, 0, 0x88},
      {"allocate more than exist", 0x43, 5, 0, 0, 0x87},
      {"allocate nothing", 0x43, 0, 0, 0, 0x89},
      {"map a handle never given", 0x44, 0, 7, 0, 0x83},
      {"map handle 0", 0x44, 0, 0, 0, 0x83},
      {"map past the allocation", 0x44, 3, 1, 0, 0x8A},
      {"map to physical page 4", 0x44, 0, 1, 4, 0x8B},
      {"free a handle never given", 0x45, 0, 2, 0, 0x83},
      {"unknown function", 0x4E, 0, 0, 0, 0x84},
      {"map the last page", 0x44, 2, 1, 3, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Call(c.Function, c.BX, c.DX, c.AL).AH(), c.Status);
  }
  EXPECT_EQ(Call(0x45, 0, handle).AH(), 0);
  EXPECT_EQ(Call(0x45, 0, handle).AH(), 0x83);   // freed once only
  EXPECT_EQ(Call(0x44, 0, handle, 0).AH(), 0x83);
  // Allocations are traced whether they succeed or fail, but the refused frees and the map calls
  // add no line.
  EXPECT_EQ(Trace, (std::vector<std::string>{"ems alloc 3 -> 1", "ems alloc 2 -> fail", "ems alloc 5 -> fail",
                                             "ems alloc 0 -> fail", "ems free 1"}));
}

TEST_F(Ems, FreedPagesCanBeAllocatedAgainAndLeaveTheFrame) {
  Start(4096);   // 256 pages
  EXPECT_FALSE(EmsAnyAllocated());
  uint16_t a = Allocate(200);
  uint16_t b = Allocate(56);
  EXPECT_NE(a, b);
  EXPECT_EQ(Call(0x43, 1).AH(), 0x88);
  EXPECT_TRUE(EmsAnyAllocated());
  Map(a, 0, 0);
  FarWrite8(EmsFrameSegment, 0, 0x11);
  EXPECT_EQ(Call(0x45, 0, a).AH(), 0);
  EXPECT_EQ(FarRead8(EmsFrameSegment, 0), 0xFF);   // no longer mapped
  EXPECT_TRUE(EmsAnyAllocated());
  // b still holds 56 pages, so this request fits only if all 200 pages of a came back.
  uint16_t c = Allocate(200);
  Map(c, 0, 0);
  EXPECT_EQ(FarRead8(EmsFrameSegment, 0), 0x00);   // a fresh block
  EXPECT_EQ(Call(0x45, 0, b).AH(), 0);
  EXPECT_EQ(Call(0x45, 0, c).AH(), 0);
  EXPECT_FALSE(EmsAnyAllocated());
  EXPECT_EQ(Call(0x42).BX, 256);
}

TEST_F(Ems, InjectedFailureHitsOnlyTheNthCallOfThatFunction) {
  for (uint8_t function : {uint8_t(0x41), uint8_t(0x43), uint8_t(0x44), uint8_t(0x45)}) {
    SCOPED_TRACE(int(function));
    Start(4096);
    // Allocated before the failure is armed, so these three calls do not count towards the second
    // call of 43h.
    std::vector<uint16_t> handles = {Allocate(1), Allocate(1), Allocate(1)};
    EmsFailCall(function, 2);
    std::vector<uint8_t> statuses;
    for (uint16_t handle : handles) {
      // Each call gets its own handle, since freeing one handle twice would fail without any
      // injection. Function 43h needs a page count of 1 because 0 is refused, and 44h needs
      // logical page 0, the only page each handle has.
      Regs regs = Call(function, function == 0x43 ? 1 : 0, handle, 0);
      statuses.push_back(regs.AH());
    }
    EXPECT_EQ(statuses[0], 0);
    EXPECT_NE(statuses[1], 0);
    EXPECT_EQ(statuses[2], 0);
  }
}

TEST_F(Ems, FailedAllocationHoldsNothing) {
  Start(4096);
  EmsFailCall(0x43);
  EXPECT_NE(Call(0x43, 4).AH(), 0);
  EXPECT_FALSE(EmsAnyAllocated());
  EXPECT_EQ(Trace, std::vector<std::string>{"ems alloc 4 -> fail"});
  EXPECT_EQ(Call(0x42).BX, 256);
}

TEST_F(Ems, WithoutAManagerNothingAnswers) {
  Start(0);
  Regs regs = Call(0x41);
  EXPECT_EQ(regs.AH(), 0x41);   // untouched: not a success
  EXPECT_EQ(regs.BX, 0);
  EXPECT_EQ(Call(0x43, 1).AH(), 0x43);
  EXPECT_EQ(FarRead8(EmsFrameSegment, 0), 0xFF);
  EXPECT_FALSE(EmsAnyAllocated());
}

}   // namespace
