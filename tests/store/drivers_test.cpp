// The EMS and XMS drivers over the PC's memory managers: presence, allocation, moves through the
// page frame and the block move, and the ends a failed manager call leads to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "pc/dos.h"
#include "pc/ems_manager.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "pc/xms_manager.h"
#include "shell/startup.h"
#include "store/ems_store.h"
#include "store/line_store.h"
#include "store/xms_store.h"
#include "support/harness.h"
#include "support/trace_lines.h"

namespace {

// Size 0 in either argument leaves that manager out, as the tests of absence need. Both the PC and
// the program's own state are reset, so a test can call this again midway to start over.
void PowerOn(uint32_t emsKb = 4096, uint32_t xmsKb = 4096) {
  PcConfig config;
  config.EmsKb = emsKb;
  config.XmsKb = xmsKb;
  PcReset(config);
  ResetProgram();
}

TEST(EmsStore, PresenceIsTheManagerNameAtTheVectorSegment) {
  PowerOn();
  EXPECT_TRUE(EmsPresent());
  FarAddress vector = DosGetVector(0x67);
  // The eight-character device name starts at offset 0x0A of the segment, so 0x11 is its last
  // character. Changing that one byte is enough to make the check fail.
  FarWrite8(vector.Segment, 0x11, '1');   // "EMMXXXX1"
  EXPECT_FALSE(EmsPresent());
  PowerOn(0);
  EXPECT_FALSE(EmsPresent());
}

TEST(EmsStore, BytesWrittenThroughTheFrameStayInTheirLogicalPage) {
  PowerOn();
  uint16_t handle = EmsAllocate(3);
  ASSERT_NE(0, handle);
  // Starts at a value other than the expected 0, so the check below proves that the call wrote it.
  uint16_t physical = 9;
  FarAddress frame;
  EmsPageFrame(&physical, &frame);
  EXPECT_EQ(0, physical);
  EXPECT_EQ(EmsFrameSegment, frame.Segment);
  EXPECT_EQ(0, frame.Offset);
  for (uint16_t page = 0; page < 3; ++page) {
    EmsMap(handle, 0, page);
    // An EMS page is 16 KB, so 0x3FFF and 0x0000 are its last and first bytes. Logical page 2, for
    // example, gets 0xA2 and 0xB2.
    FarWrite8(frame.Segment, 0x3FFF, uint8_t(0xA0 + page));
    FarWrite8(frame.Segment, 0x0000, uint8_t(0xB0 + page));
  }
  // Page 2 is still mapped after the writes. Starting with page 1 forces a real remapping before
  // the first read.
  for (uint16_t page : {1, 0, 2}) {
    EmsMap(handle, 0, page);
    EXPECT_EQ(0xA0 + page, FarRead8(frame.Segment, 0x3FFF)) << page;
    EXPECT_EQ(0xB0 + page, FarRead8(frame.Segment, 0x0000)) << page;
  }
  EmsFree(handle);
  EXPECT_FALSE(EmsAnyAllocated());
}

// Each failed manager call: text mode 3, the saved screen back, its message, status 2, and the
// block (when one is held) freed by the exit.
TEST(EmsStore, FailedCallsEndWithTheirMessage) {
  struct Case {
    const char* Name;
    uint8_t FailingFunction;   // 0: none injected
    uint16_t LogicalPage;
    const char* Message;
  } cases[] = {
      {"page frame", 0x41, 0, "unable to get page frame address\n"},
      {"mapping past the block", 0, 5, "unable to map EMS page\n"},
      {"mapping", 0x44, 0, "unable to map EMS page\n"},
      {"freeing", 0x45, 0, "unable to free EMS memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HarnessOptions options;
    HarnessResult result = RunBody(options, [&] {
      // The exit finds the block to free through the store kind and the handle, so both are set
      // before a call can fail.
      Settings.StoreKind = StoreEms;
      LineStore.EmsHandle = EmsAllocate(2);
      if (c.FailingFunction) EmsFailCall(c.FailingFunction);
      // The three calls run in a fixed order and the first to fail ends the body, so a case
      // reaches its own call only after the earlier ones succeed.
      EmsPageFrame(&LineStore.FramePage, &LineStore.PageFrame);
      EmsMap(LineStore.EmsHandle, 0, c.LogicalPage);
      EmsFree(LineStore.EmsHandle);
      ADD_FAILURE() << "no driver call failed";
    });
    EXPECT_EQ(2, result.ExitCode);
    EXPECT_EQ(c.Message, result.Stderr);
    EXPECT_TRUE(result.TextMode);
    EXPECT_EQ(1, TraceCount(result.Trace, "mode 03h"));
    // This holds for the failed free too: the injected failure is used up by the direct call, and
    // the exit's own release then gets through.
    EXPECT_FALSE(EmsAnyAllocated());
  }
}

TEST(EmsStore, AllocationRefusedEndsNamingThePagesAndFreesNothing) {
  HarnessOptions options;
  // 256 KB is at most 16 pages of 16 KB, too few for the 48 requested.
  options.Config.EmsKb = 256;
  HarnessResult result = RunBody(options, [] {
    Settings.StoreKind = StoreEms;
    LineStore.EmsHandle = EmsAllocate(48);
    ADD_FAILURE() << "the allocation returned";
  });
  EXPECT_EQ(2, result.ExitCode);
  EXPECT_EQ("unable to allocate 48 16K pages of EMS memory\n", result.Stderr);
  EXPECT_EQ(1, TraceCount(result.Trace, "ems alloc 48 -> fail"));
  for (const std::string& line : result.Trace) EXPECT_NE(0u, line.rfind("ems free", 0)) << line;
}

TEST(XmsStore, InitFindsTheDriverOrReportsNone) {
  PowerOn();
  EXPECT_EQ(XmsFound, XmsInit());
  // The OR is zero only when both halves of the entry address are zero, which is how a missing
  // driver shows below.
  EXPECT_NE(0, XmsStore.XmsEntry.Segment | XmsStore.XmsEntry.Offset);
  PowerOn(4096, 0);
  EXPECT_EQ(XmsNotFound, XmsInit());
  EXPECT_EQ(0, XmsStore.XmsEntry.Segment | XmsStore.XmsEntry.Offset);
}

TEST(XmsStore, AllocationGivesAHandleOrZero) {
  PowerOn(4096, 800);
  ASSERT_EQ(XmsFound, XmsInit());
  uint16_t handle = XmsAllocate(768);
  EXPECT_NE(0, handle);
  // 800 - 768 leaves at most 32 KB.
  EXPECT_EQ(0, XmsAllocate(469));   // what is left is too little
  XmsFree(handle);
  EXPECT_FALSE(XmsAnyAllocated());
  // Function 0x0A is the free. It is armed after the first free, so only the second one fails.
  XmsFailCall(0x0A);
  handle = XmsAllocate(469);
  EXPECT_NE(0, handle);
  XmsFree(handle);   // a failed free is not reported: the run goes on
  EXPECT_TRUE(XmsAnyAllocated());
}

TEST(XmsStore, MovesLandWhereTheyAreSentAndComeBackUnchanged) {
  PowerOn();
  ASSERT_EQ(XmsFound, XmsInit());
  uint16_t handle = XmsAllocate(1);
  ASSERT_NE(0, handle);
  std::vector<uint8_t> blank(1024, 0xEE), row(322), back(1024);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 3 + 1);
  // The whole 1 KB block is filled first, so a row byte landing outside its range would show
  // against 0xEE.
  ASSERT_TRUE(BufferToXms(handle, 1024, 0, blank.data()));
  ASSERT_TRUE(BufferToXms(handle, 322, 644, row.data()));
  ASSERT_TRUE(XmsToBuffer(handle, 1024, 0, back.data()));
  for (size_t i = 0; i < 1024; ++i) {
    // The row covers 644 to 644 + 322 - 1 = 965. Byte 644 must be row[0], which is 1, and byte 966
    // is filler again.
    uint8_t want = i >= 644 && i <= 965 ? row[i - 644] : 0xEE;
    ASSERT_EQ(want, back[i]) << "byte " << i;
  }
  struct Case {
    const char* Name;
    uint32_t Length, Offset;
  } refused[] = {{"past the end", 322, 704}, {"odd length", 321, 0}};
  // Each case breaks one rule only: 704 + 322 = 1026 runs two bytes past 1024 with an even length,
  // while 321 bytes at 0 fit but are odd.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(BufferToXms(handle, c.Length, c.Offset, row.data()));
    EXPECT_FALSE(XmsToBuffer(handle, c.Length, c.Offset, back.data()));
  }
  // Length and offset are valid here, so the unallocated handle is the only reason to refuse.
  EXPECT_FALSE(XmsToBuffer(uint16_t(handle + 1), 2, 0, back.data()));
}

}   // namespace
