// The frames of --gif on their way to the file. Each frame's segments are encoded on a few worker
// threads (as many as the CPUs this process may use, less the one the run itself is on), a
// bounded number of frames at a time, and the frames are written in the order they came by
// whichever thread finishes the one that is next; the file ends with a trailer after every frame.
// On one CPU there are no threads: a frame is encoded and written as it comes.
#pragma once
#include <cstdint>
#include <memory>

#include "host/gif_lzw.h"
#include "host/gif_writer.h"

struct GifFrameThreads;

struct GifFramePoolRecord {
  // the file and where the next frame goes (its trailer is there); a failed write's errno, after
  // which frames are dropped
  int File = -1;
  uint64_t End = 0;
  int WriteError = 0;
  // the workers, their queues and their lock; none without threads
  std::unique_ptr<GifFrameThreads> Threads;
  LzwTable Table;   // the calling thread's, when it encodes
  // jobs of frames written, kept for their buffers (under the threads' lock when there are threads)
  std::vector<std::unique_ptr<GifFrameJob>> Spare;
};
extern GifFramePoolRecord GifFramePool;

// Starts writing at the start of file, with workers for threads CPUs (0: the CPUs this process
// may use; 1: none).
void GifFramePoolStart(int file, int threads = 0);
// A job for the next frame: one of a frame written before (its buffers kept, Head and Tail
// empty), else a new one.
std::unique_ptr<GifFrameJob> GifFramePoolJob();
// Hands the frame over: it is written after the frames before it. While too many frames are in
// flight the caller encodes segments of them itself.
void GifFramePoolSubmit(std::unique_ptr<GifFrameJob> job);
// Waits until every frame handed over is written (or dropped after a failed write); then the next
// frame goes at GifFramePool.End, which the caller may move.
void GifFramePoolDrain();
// The errno of the write that failed, 0 while none did.
int GifFramePoolError();
// Every frame written, the workers ended; the file is left open.
void GifFramePoolReset();
// The CPUs this process may run on, at least 1.
int GifFramePoolCpus();
