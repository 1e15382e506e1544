// The extended memory driver: discovery through INT 2Fh, allocation, byte-exact moves with their
// length and bounds rules, injected failures and the leak query.
#include "pc/xms_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "support/trace_lines.h"

namespace {

// Drives the extended memory driver through its register interface. Each test first calls Start,
// which resets the PC and fetches the driver's entry address, and then enters the driver, as a
// rule through Call. Allocate and Move build on Call, so a result comes back in AX, with an error
// code in BL after a failure. Trace lines gather in the fixture's own vector, which the allocation
// test compares as a whole.
class Xms : public ::testing::Test {
 protected:
  std::vector<std::string> Trace;
  FarAddress Entry;

  void Start(uint32_t xmsKb) {
    PcConfig config;
    config.XmsKb = xmsKb;
    FrontEnd front;
    // The PC gets a pointer to this fixture's vector. Start does not clear it, so lines of a
    // second Start in one test would follow the earlier ones.
    front.Context = &Trace;
    front.Trace = CollectTrace;
    PcReset(config, front);
    Regs regs;
    // Function 4310h answers with the entry point in ES:BX. It is asked even when xmsKb is 0, so
    // the tests can also try calls without a driver.
    regs.AX = 0x4310;
    Int2F(regs);
    Entry = FarAddress{regs.ES, regs.BX};
  }
  Regs Call(uint8_t function, uint16_t dx = 0, const XmsMoveRecord* move = nullptr) {
    Regs regs;
    // The function number travels in AH with AL zero: 09h becomes 0900h.
    regs.AX = uint16_t(function << 8);
    regs.DX = dx;
    XmsCall(Entry, regs, move);
    return regs;
  }
  uint16_t Allocate(uint16_t kb) {
    Regs regs = Call(0x09, kb);
    EXPECT_EQ(regs.AX, 1);
    return regs.DX;
  }
  // A move between the buffer and a block; to true: buffer -> block.
  Regs Move(bool toBlock, uint16_t handle, uint32_t length, uint32_t offset, uint8_t* buffer) {
    // Only the block's side is filled in; the other side keeps the record's defaults and is served
    // by Buffer.
    XmsMoveRecord move;
    move.Length = length;
    move.Buffer = buffer;
    if (toBlock) {
      move.DestinationHandle = handle;
      move.DestinationOffset = offset;
    } else {
      move.SourceHandle = handle;
      move.SourceOffset = offset;
    }
    return Call(0x0B, 0, &move);
  }
};

TEST_F(Xms, DriverIsFoundThroughTheMultiplexInterruptOnlyWhenPresent) {
  // Zero comes second, so a driver present before the reset must be gone after it.
  for (uint32_t kb : {4096u, 0u}) {
    SCOPED_TRACE(kb);
    Start(kb);
    Regs regs;
    regs.AX = 0x4300;
    Int2F(regs);
    EXPECT_EQ(regs.AL() == 0x80, kb != 0);
    Regs version = Call(0x00);
    EXPECT_EQ(version.AX == 0x0300, kb != 0);
    Regs allocation = Call(0x09, 1);
    EXPECT_EQ(allocation.AX, kb != 0 ? 1 : 0);
  }
}

TEST_F(Xms, CallsAtAnyOtherAddressFail) {
  Start(4096);
  Regs regs;
  regs.AX = 0x0900;
  regs.DX = 1;
  // The request itself is valid, 1 KB out of 4096, so only the wrong segment can make it fail.
  XmsCall(FarAddress{uint16_t(Entry.Segment + 1), Entry.Offset}, regs);
  EXPECT_EQ(regs.AX, 0);
  EXPECT_FALSE(XmsAnyAllocated());
}

TEST_F(Xms, MovedRowLandsAtItsOffsetAndReadsBackUnchanged) {
  Start(4096);
  uint16_t handle = Allocate(1);
  std::vector<uint8_t> row(322);
  // 13 is odd, so the bytes run through all 256 values before repeating, and a row shifted by a
  // byte would not compare equal.
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 13 + 1);
  EXPECT_EQ(Move(true, handle, 322, 644, row.data()).AX, 1);
  // The read covers bytes 642 to 965, two before the row and the row itself. The EEh filling shows
  // that the zeros really came from the block.
  std::vector<uint8_t> back(324, 0xEE);
  EXPECT_EQ(Move(false, handle, 324, 642, back.data()).AX, 1);
  EXPECT_EQ(back[0], 0);   // byte 642: untouched
  EXPECT_EQ(back[1], 0);   // byte 643
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 2, back.end()), row);
  std::vector<uint8_t> after(2, 0xEE);
  // The row ends at 644 + 322 = 966, so these are the first two bytes behind it.
  EXPECT_EQ(Move(false, handle, 2, 966, after.data()).AX, 1);
  EXPECT_EQ(after, std::vector<uint8_t>(2, 0));
}

TEST_F(Xms, MovesKeepTheLengthAndBoundsRules) {
  Start(4096);
  uint16_t handle = Allocate(2);   // 2048 bytes
  std::vector<uint8_t> buffer(4096, 0x5A);
  // The rows run in order on one block, and only the 48-byte move changes it. BL tells the sides
  // apart: A3h and A4h blame the source, A5h and A6h the destination. In the wrapping row
  // FFFFFFFEh + 4 is 2 in 32 bits, which a plain comparison of the sum with 2048 would let
  // through.
  struct Case {
    const char* Name;
    bool ToBlock;
    uint16_t Handle;
    uint32_t Length, Offset;
    uint16_t AX;
    uint8_t BL;   // looked at when AX is 0
  } cases[] = {
      {"odd length in", true, handle, 321, 0, 0, 0xA7},
      {"odd length out", false, handle, 1, 0, 0, 0xA7},
      {"up to the very end", true, handle, 48, 2000, 1, 0},
      {"one pair past the end, in", true, handle, 50, 2000, 0, 0xA6},
      {"one pair past the end, out", false, handle, 50, 2000, 0, 0xA4},
      {"offset beyond the block", true, handle, 2, 2048, 0, 0xA6},
      {"offset and length wrap 32 bits", false, handle, 4, 0xFFFFFFFE, 0, 0xA4},
      {"longer than the block", false, handle, 2050, 0, 0, 0xA4},
      {"bad destination handle", true, 9, 2, 0, 0, 0xA5},
      {"bad source handle", false, 9, 2, 0, 0, 0xA3},
      {"nothing to move", true, handle, 0, 2048, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Regs regs = Move(c.ToBlock, c.Handle, c.Length, c.Offset, buffer.data());
    EXPECT_EQ(regs.AX, c.AX);
    if (c.AX == 0) {
      EXPECT_EQ(regs.BL(), c.BL);
    }
  }
  // the refused moves changed nothing: only the 48 bytes at 2000 hold 5Ah
  std::vector<uint8_t> whole(2048);
  ASSERT_EQ(Move(false, handle, 2048, 0, whole.data()).AX, 1);
  for (size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(whole[i], i >= 2000 ? 0x5A : 0);
  }
}

TEST_F(Xms, AllocationCountsTheFreeKilobytesAndHandlesComeBack) {
  Start(1000);
  uint16_t a = Allocate(768);
  EXPECT_EQ(a, 1);
  // 1000 - 768 leaves 232 KB, so this asks for one too many; the query below shows that the
  // refusal took nothing.
  Regs refused = Call(0x09, 233);
  EXPECT_EQ(refused.AX, 0);
  EXPECT_EQ(refused.BL(), 0xA0);
  EXPECT_EQ(Call(0x08).DX, 232);
  uint16_t b = Allocate(232);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(Call(0x0A, a).AX, 1);
  Regs twice = Call(0x0A, a);
  EXPECT_EQ(twice.AX, 0);
  EXPECT_EQ(twice.BL(), 0xA2);
  EXPECT_TRUE(XmsAnyAllocated());
  EXPECT_EQ(Allocate(768), 1);   // the freed handle and memory are given again
  EXPECT_EQ(Call(0x0A, 1).AX, 1);
  EXPECT_EQ(Call(0x0A, b).AX, 1);
  EXPECT_FALSE(XmsAnyAllocated());
  // A refused allocation leaves a line, but the free space query and the second free of the same
  // handle do not.
  EXPECT_EQ(Trace, (std::vector<std::string>{"xms alloc 768 -> 1", "xms alloc 233 -> fail", "xms alloc 232 -> 2",
                                             "xms free 1", "xms alloc 768 -> 1", "xms free 1", "xms free 2"}));
}

TEST_F(Xms, InjectedFailureHitsOnlyTheNthCallOfThatFunction) {
  Start(4096);
  uint16_t handle = Allocate(4);
  std::vector<uint8_t> row(64, 1);
  // Counting starts here. The four moves end at byte 256 of a 4096-byte block, so only the
  // injection can refuse the third, and the fourth works again.
  XmsFailCall(0x0B, 3);
  std::vector<uint16_t> results;
  for (int i = 0; i < 4; ++i) results.push_back(Move(true, handle, 64, uint32_t(i * 64), row.data()).AX);
  EXPECT_EQ(results, (std::vector<uint16_t>{1, 1, 0, 1}));

  // Without a count the next call fails; the allocation made before this line does not count.
  XmsFailCall(0x09);
  EXPECT_EQ(Call(0x09, 1).AX, 0);
  XmsFailCall(0x0A);
  EXPECT_EQ(Call(0x0A, handle).AX, 0);
  EXPECT_TRUE(XmsAnyAllocated());   // a failed free keeps the block
  EXPECT_EQ(Call(0x0A, handle).AX, 1);
  EXPECT_FALSE(XmsAnyAllocated());
}

}   // namespace
