// Logical screens far larger than any mode: the run allocates no more than the same picture on a
// small screen (nothing grows with the screen's size), and ends as the design says: a screen
// wider than the row buffer is not a readable GIF and the list goes on; a 2048 x 65535 screen is
// shown in the largest mode, decoded into the store and redisplayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "pc/ems_manager.h"
#include "pc/test_hooks.h"
#include "pc/xms_manager.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {
size_t BytesAllocated = 0;   // by operator new in this process, since it started
}   // namespace

// Out of line, so the compiler never sees the malloc behind a new it pairs with a delete.
__attribute__((noinline)) void* operator new(size_t size) {
  BytesAllocated += size;
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

struct Measured {
  HarnessResult Result;
  size_t Bytes = 0;
};

// The picture: 2048 x 8 pixels, on a logical screen of the given size.
Measured RunOn(uint16_t screenWidth, uint16_t screenHeight, bool interlaced, bool ems) {
  std::vector<uint8_t> pixels(2048 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 13);
  GifOptions options;
  options.ScreenWidth = screenWidth;
  options.ScreenHeight = screenHeight;
  options.Interlaced = interlaced;
  TempDir disk;
  disk.Write("PIC.GIF", MakeGif(2048, 8, pixels, 16, options));
  disk.Write("NEXT.GIF", MakeGif(4, 4, std::vector<uint8_t>(16, 1), 2));
  HarnessOptions run;
  run.Config.StartDir = disk.Path();
  run.Args = {ems ? "-me" : "-mx", "PIC.GIF", "NEXT.GIF"};
  run.Keys = "Space Space";
  Measured measured;
  const size_t before = BytesAllocated;
  measured.Result = RunProgram(run);
  measured.Bytes = BytesAllocated - before;
  EXPECT_FALSE(EmsAnyAllocated());
  EXPECT_FALSE(XmsAnyAllocated());
  return measured;
}

TEST(BoundedWork, HugeLogicalScreensAllocateNoMoreThanSmallOnes) {
  struct Case {
    const char* Name;
    uint16_t Width, Height;   // the huge screen
    uint16_t PeerWidth, PeerHeight;
    bool Interlaced;
    bool Readable;   // the reader takes the picture
  } cases[] = {
      {"65535 x 65535", 65535, 65535, 2049, 8, false, false},
      {"2048 x 65535", 2048, 65535, 2048, 8, false, true},
      {"2048 x 65535 interlaced", 2048, 65535, 2048, 8, true, true},
  };
  for (bool ems : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (ems ? ", EMS" : ", XMS"));
      const Measured huge = RunOn(c.Width, c.Height, c.Interlaced, ems);
      const Measured peer = RunOn(c.PeerWidth, c.PeerHeight, c.Interlaced, ems);
      ASSERT_GT(peer.Bytes, 0u) << "operator new was not counted";
      EXPECT_LE(huge.Bytes, peer.Bytes + 4096)
          << "allocated " << huge.Bytes << " bytes, the small screen " << peer.Bytes;
      EXPECT_EQ(0, huge.Result.ExitCode);
      EXPECT_EQ("", huge.Result.Stderr);
      EXPECT_TRUE(huge.Result.TextMode);
      // The largest mode (38h) for the readable picture; the list goes on to NEXT either way.
      EXPECT_EQ(c.Readable ? 1 : 0, TraceCount(huge.Result.Trace, "mode 38h") > 0);
      EXPECT_GT(TraceCount(huge.Result.Trace, "open NEXT.GIF ok"), 0);
      EXPECT_EQ(huge.Result.Trace, peer.Result.Trace);
    }
  }
}

}   // namespace
