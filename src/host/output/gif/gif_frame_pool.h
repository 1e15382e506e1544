// The frames of --gif on their way to the file. A screen handed over is turned into a frame in
// order on a stage thread (scaled to the file's size, the rectangle that changed since the frame
// before found, its pixels taken); each frame's segments are encoded on a few worker threads (as
// many as the CPUs this process may use, less the one the run itself is on, up to a few), frames
// of a bounded number of bytes at a time, and the frames are written in the order they came by
// whichever thread finishes the one that is next; the file ends with a trailer after every frame,
// and is a whole GIF at every moment. On one CPU, or when no thread can be started, there are no
// threads: a frame is made, encoded and written as it comes. Under an address space limit there
// are as many workers as it leaves room for.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "host/output/gif/gif_lzw.h"
#include "host/output/gif/gif_writer.h"
#include "pc/screen.h"

struct GifFrameThreads;

// The most workers: the segments of the frames queued keep no more busy, and each holds a table.
constexpr int GifMaxWorkers = 8;

// A screen to become the next frame. The screen is not changed once handed over (the recorder's
// history may hold it too).
struct GifFrameRequest {
  std::shared_ptr<const IndexedScreen> Screen;
  uint32_t DelayCs = 0;        // more than a frame can hold goes on in frames of one unchanged pixel
  int Width = 0, Height = 0;   // the file's frame size
  bool First = false;          // the file's first frame: the header before it, the whole frame stored
  // >= 0: the screen is also kept in this file at KeepAt (its palette, then its pixels), off the
  // run's own thread
  int KeepFile = -1;
  uint64_t KeepAt = 0;
};

struct GifFramePoolRecord {
  // the file and where the next frame goes (its trailer is there); a failed write's errno, after
  // which frames are dropped
  int File = -1;
  uint64_t End = 0;
  int WriteError = 0;
  std::atomic<bool> KeepFailed{false};   // a screen to be kept could not be written
  // the workers, their queues and their lock; none without threads
  std::unique_ptr<GifFrameThreads> Threads;
  // the stage's (the first), or the run's own thread's when there are no threads (all of them: a
  // frame's segments are encoded a few at a time)
  LzwTable Tables[LzwLanes];
  // the stage's: the last frame made, at the file's size (the next stores only what differs), and
  // the canvas the next is scaled into
  IndexedScreen Written, Canvas;
  // jobs of frames written, kept for their buffers (under the threads' lock when there are threads)
  std::vector<std::unique_ptr<GifFrameJob>> Spare;
};
extern GifFramePoolRecord GifFramePool;

// Starts writing at the start of file, with workers for threads CPUs (0: the CPUs this process
// may use, as far as memory allows; 1: none); fewer when threads cannot be started.
void GifFramePoolStart(int file, int threads = 0);
// A job for the next frame: one of a frame written before (its buffers kept, Head and Tail
// empty), else a new one.
std::unique_ptr<GifFrameJob> GifFramePoolJob();
// Hands the screen over as the next frame; waits while too many are in flight.
void GifFramePoolFrame(GifFrameRequest request);
// Hands the frame over: it is written after the frames before it. While too many frames are in
// flight the caller encodes segments of them itself. The stage's, and for tests.
void GifFramePoolSubmit(std::unique_ptr<GifFrameJob> job);
// Waits until every screen and frame handed over is written (or dropped after a failed write); then the next
// frame goes at GifFramePool.End, which the caller may move.
void GifFramePoolDrain();
// Waits until every frame handed over is written, then goes on in file from end; gives where the
// file before would have had its next frame.
uint64_t GifFramePoolSwitch(int file, uint64_t end = 0);
// The errno of the write that failed, 0 while none did.
int GifFramePoolError();
// Whether a screen to be kept (GifFrameRequest::KeepFile) could not be written.
bool GifFramePoolKeepFailed();
// Whether a whole frame is in the file (after a failed write too).
bool GifFramePoolWroteFrame();
// Every frame written, the workers ended; the file is left open.
void GifFramePoolReset();
// The CPUs this process may run on, at least 1.
int GifFramePoolCpus();
