// --gif over many pictures holds no more memory than over a few: the screens kept in case a larger
// mode comes are not kept in memory; and its threads add a bounded amount, however many CPUs
// there are (the frames queued for them are bounded by bytes, not by their number). The heap is measured in this
// process: every operator new and delete of the run counted while a measurement is on, its peak taken.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/output/gif/gif_frame_pool.h"
#include "support/gif_fixtures.h"
#include "support/host_run.h"
#include "support/one_cpu.h"
#include "support/temp_dir.h"

namespace {

std::atomic<bool> Counting{false};
std::atomic<int64_t> Live{0}, Peak{0};

void Counted(void* block) {
  if (!block || !Counting.load(std::memory_order_relaxed)) return;
  const int64_t now = Live.fetch_add(int64_t(malloc_usable_size(block))) + int64_t(malloc_usable_size(block));
  for (int64_t peak = Peak.load(); now > peak && !Peak.compare_exchange_weak(peak, now);) {
  }
}

void Uncounted(void* block) {
  if (block && Counting.load(std::memory_order_relaxed)) Live.fetch_sub(int64_t(malloc_usable_size(block)));
}

void* Allocate(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  Counted(block);
  return block;
}

void Release(void* block) {
  Uncounted(block);
  std::free(block);
}

}   // namespace

// Every plain form of new and delete goes through the counter (a block freed while counting that
// was made before it counts as negative, which only lowers the figures of both runs alike).
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }

namespace {

// The highest heap use of a headless run recording a slide show of count pictures (two that
// alternate, so each is a frame of its own) at 640 x 480, where a larger mode could still come.
int64_t PeakOfShow(const TempDir& pictures, int count) {
  TempDir out;
  std::vector<std::string> args = {"--headless", "--gif=" + out.Path() + "/show.gif", "-k", "-w100", "-e"};
  for (int i = 0; i < count; ++i) args.push_back(i % 2 ? "b.gif" : "a.gif");
  std::string errors;
  Live = 0;
  Peak = 0;
  Counting = true;
  const int code = RunHostIn(pictures.Path(), args, errors);
  Counting = false;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(errors, "");
  EXPECT_GT(out.Read("show.gif").size(), size_t(count) * 1000) << "a frame for every picture";
  return Peak;
}

TEST(GifMemory, ARecordingOverManyPicturesPeaksAsOneOverAFew) {
  // one CPU: frames are encoded one at a time, so the frames in flight do not vary from run to run
  cpu_set_t all;
  ASSERT_TRUE(PinToOneCpu(all));
  TempDir pictures;
  pictures.Write("a.gif", MakeGif(PhotoPicture(640, 480, 256)));
  pictures.Write("b.gif", MakeGif(PlasmaPicture(640, 480, 256)));
  const int64_t few = PeakOfShow(pictures, 4);
  const int64_t many = PeakOfShow(pictures, 60);
  sched_setaffinity(0, sizeof all, &all);
  // 56 more screens of 300 KiB each would be 16 MiB more if they were kept
  EXPECT_LE(many, few + (int64_t(1) << 20)) << "peak heap over 4 pictures " << few << " bytes, over 60 " << many;
  EXPECT_GT(few, int64_t(640 * 480)) << "the counter saw the run's screens";
}

// Keeps the CPUs the thread may use in `all` and moves it to the first count of them.
bool UseCpus(int count, cpu_set_t& all) {
  if (sched_getaffinity(0, sizeof all, &all) != 0) return false;
  cpu_set_t some;
  CPU_ZERO(&some);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &some);
      ++taken;
    }
  return sched_setaffinity(0, sizeof some, &some) == 0;
}

TEST(GifMemory, ARecordingOnSeveralThreadsPeaksWithinOneBoundWhateverTheCpus) {
  const int cpus = GifFramePoolCpus();
  if (cpus < 2) GTEST_SKIP() << "the frame pool has threads from two CPUs on";
  TempDir pictures;
  pictures.Write("a.gif", MakeGif(PhotoPicture(1024, 768, 256)));
  pictures.Write("b.gif", MakeGif(PlasmaPicture(1024, 768, 256)));
  cpu_set_t all;
  ASSERT_TRUE(PinToOneCpu(all));
  const int64_t alone = PeakOfShow(pictures, 4);
  sched_setaffinity(0, sizeof all, &all);
  // the threads add their frames in flight (three at most, each its pixels, its codes and its
  // segments' buffers), the screens waiting for them and a small table each: about a dozen
  // screens' bytes, whatever their number
  const int64_t bound = alone + 12 * 1024 * 768;
  std::vector<int> counts = {2, 4, 8, cpus};
  counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int n) { return n > cpus; }), counts.end());
  for (const int n : counts) {
    SCOPED_TRACE(std::to_string(n) + " CPUs");
    ASSERT_TRUE(UseCpus(n, all));
    const int64_t peak = PeakOfShow(pictures, 40);
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_LE(peak, bound) << "peak heap over 40 pictures " << peak << " bytes, one CPU over 4 " << alone;
  }
}

}   // namespace
