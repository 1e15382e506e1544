// The frame pool: the screens waiting for the stage, a queue of segments to encode, the frames in
// file order, one lock over them. The stage makes one frame at a time, in order, and queues its
// segments; a thread that finishes a frame's last segment joins the frame; then, unless another
// thread is writing already, it writes every finished frame at the head of the order.
#include "host/gif_frame_pool.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct GifFrameThreads {
  std::mutex Lock;
  std::condition_variable Work;       // a segment was queued, or the workers are to end
  std::condition_variable Progress;   // a frame left the pool, the writer stopped, the stage took or made one
  std::deque<std::unique_ptr<GifFrameJob>> Frames;        // handed over, not yet written, in order
  std::deque<std::pair<GifFrameJob*, size_t>> Segments;   // waiting to be encoded
  std::deque<GifFrameRequest> Requests;                   // screens waiting for the stage
  std::condition_variable Requested;                      // a screen was handed over, or the end
  size_t MaxFrames = 2;
  bool Writing = false;
  bool Staging = false;   // the stage is making a frame
  bool Ending = false;
  std::vector<std::thread> Workers;
  std::thread Stage;

  ~GifFrameThreads() {
    {
      std::lock_guard<std::mutex> lock(Lock);
      Ending = true;
    }
    Work.notify_all();
    Requested.notify_all();
    if (Stage.joinable()) Stage.join();
    for (std::thread& worker : Workers) worker.join();
  }
};

GifFramePoolRecord GifFramePool;

int GifFramePoolCpus() {
#ifdef __EMSCRIPTEN__
  return 1;
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
#endif
}

// Writes the frame and a trailer after it at End; the next frame overwrites the trailer. Returns
// the errno of a failed write, 0.
static int WriteFrameBytes(std::vector<uint8_t>& bytes) {
  GifFramePoolRecord& p = GifFramePool;
  bytes.push_back(GifTrailer);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(p.File, bytes.data() + done, bytes.size() - done, off_t(p.End + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += size_t(n);
  }
  p.End += bytes.size() - 1;
  return 0;
}

// Keeps the job of a frame written for a later frame, a few of them.
static void Recycle(std::unique_ptr<GifFrameJob> job) {
  std::vector<std::unique_ptr<GifFrameJob>>& spare = GifFramePool.Spare;
  const size_t keep = GifFramePool.Threads ? GifFramePool.Threads->MaxFrames + 1 : 1;
  if (spare.size() < keep) spare.push_back(std::move(job));
}

std::unique_ptr<GifFrameJob> GifFramePoolJob() {
  std::unique_ptr<GifFrameJob> job;
  {
    std::unique_lock<std::mutex> lock;
    if (GifFramePool.Threads) lock = std::unique_lock<std::mutex>(GifFramePool.Threads->Lock);
    if (!GifFramePool.Spare.empty()) {
      job = std::move(GifFramePool.Spare.back());
      GifFramePool.Spare.pop_back();
    }
  }
  if (!job) return std::make_unique<GifFrameJob>();
  job->Head.clear();
  job->Tail.clear();
  job->SegmentsLeft = 0;
  job->Joined = false;
  return job;
}

// Writes the finished frames at the head of the order, unless another thread is at it (it will
// take this thread's frame too: it looks again under the lock before it stops).
static void WriteFinished(GifFrameThreads& t, std::unique_lock<std::mutex>& lock) {
  if (t.Writing) return;
  t.Writing = true;
  while (!t.Frames.empty() && t.Frames.front()->Joined) {
    std::unique_ptr<GifFrameJob> job = std::move(t.Frames.front());
    t.Frames.pop_front();
    const bool failed = GifFramePool.WriteError != 0;
    lock.unlock();
    const int error = failed ? 0 : WriteFrameBytes(job->Bytes);
    lock.lock();
    Recycle(std::move(job));
    if (error != 0) GifFramePool.WriteError = error;
    t.Progress.notify_all();
  }
  t.Writing = false;
  t.Progress.notify_all();
}

// Encodes the first queued segment (the lock is held on entry and on return); the thread that
// encodes a frame's last segment joins the frame and writes what is finished.
static void EncodeOneSegment(GifFrameThreads& t, std::unique_lock<std::mutex>& lock, LzwTable& table) {
  const auto [job, index] = t.Segments.front();
  t.Segments.pop_front();
  lock.unlock();
  GifFrameEncodeSegment(*job, index, table);
  lock.lock();
  if (--job->SegmentsLeft > 0) return;
  lock.unlock();
  GifFrameJoin(*job);
  lock.lock();
  job->Joined = true;
  WriteFinished(t, lock);
}

static void Worker(GifFrameThreads& t) {
  LzwTable table;
  std::unique_lock<std::mutex> lock(t.Lock);
  for (;;) {
    t.Work.wait(lock, [&] { return t.Ending || !t.Segments.empty(); });
    if (t.Segments.empty()) return;
    EncodeOneSegment(t, lock, table);
  }
}

constexpr uint32_t LongestDelayCs = 0xFFFF;

// Makes the screen the next frame: scaled, the changed rectangle taken (at least one pixel), and
// hands it to the encoders.
static void MakeFrame(const GifFrameRequest& request) {
  GifFramePoolRecord& p = GifFramePool;
  std::unique_ptr<GifFrameJob> job = GifFramePoolJob();
  if (request.First) GifHeaderBytes(request.Width, request.Height, job->Head);
  ScaleScreen(*request.Screen, request.Width, request.Height, p.Canvas);
  GifRect rect = request.First ? GifRect{0, 0, request.Width, request.Height} : ChangedRect(p.Written, p.Canvas);
  if (rect.Width == 0) rect = GifRect{0, 0, 1, 1};
  uint32_t left = request.DelayCs;
  GifFramePrepare(p.Canvas, rect, uint16_t(std::min(left, LongestDelayCs)), *job);
  for (left -= std::min(left, LongestDelayCs); left > 0; left -= std::min(left, LongestDelayCs))
    GifFrameBytes(p.Canvas, GifRect{0, 0, 1, 1}, uint16_t(std::min(left, LongestDelayCs)), job->Tail);
  std::swap(p.Written, p.Canvas);
  GifFramePoolSubmit(std::move(job));
}

static void Stage(GifFrameThreads& t) {
  std::unique_lock<std::mutex> lock(t.Lock);
  for (;;) {
    t.Requested.wait(lock, [&] { return t.Ending || !t.Requests.empty(); });
    if (t.Requests.empty()) return;
    GifFrameRequest request = std::move(t.Requests.front());
    t.Requests.pop_front();
    t.Staging = true;
    t.Progress.notify_all();
    lock.unlock();
    MakeFrame(request);
    request.Screen.reset();
    lock.lock();
    t.Staging = false;
    t.Progress.notify_all();
  }
}

void GifFramePoolStart(int file, int threads) {
  GifFramePoolReset();
  GifFramePool.File = file;
  const int cpus = threads > 0 ? threads : GifFramePoolCpus();
  if (cpus <= 1) return;
  GifFramePool.Threads = std::make_unique<GifFrameThreads>();
  GifFrameThreads& t = *GifFramePool.Threads;
  const int workers = cpus - 1;
  t.MaxFrames = size_t(std::clamp(workers + 1, 2, 8));
  // the workers start with every signal blocked, so that Break and the ending signals reach the
  // run's own thread as they did before there were workers
  sigset_t all, was;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &was);
  for (int i = 0; i < workers; ++i) t.Workers.emplace_back(Worker, std::ref(t));
  t.Stage = std::thread(Stage, std::ref(t));
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

// Waits until done() holds, encoding queued segments in the meantime.
template <typename Done>
static void HelpUntil(GifFrameThreads& t, std::unique_lock<std::mutex>& lock, Done done) {
  while (!done()) {
    if (t.Segments.empty()) {
      t.Progress.wait(lock);
      continue;
    }
    EncodeOneSegment(t, lock, GifFramePool.Table);
  }
}

void GifFramePoolSubmit(std::unique_ptr<GifFrameJob> job) {
  GifFramePoolRecord& p = GifFramePool;
  if (!p.Threads) {
    for (size_t i = 0; i < job->Segments.size(); ++i) GifFrameEncodeSegment(*job, i, p.Table);
    GifFrameJoin(*job);
    if (p.WriteError == 0) p.WriteError = WriteFrameBytes(job->Bytes);
    Recycle(std::move(job));
    return;
  }
  GifFrameThreads& t = *p.Threads;
  std::unique_lock<std::mutex> lock(t.Lock);
  HelpUntil(t, lock, [&] { return t.Frames.size() < t.MaxFrames; });
  GifFrameJob& frame = *job;
  frame.SegmentsLeft = frame.Segments.size();
  t.Frames.push_back(std::move(job));
  for (size_t i = 0; i < frame.SegmentsLeft; ++i) t.Segments.emplace_back(&frame, i);
  t.Work.notify_all();
  if (frame.SegmentsLeft > 0) return;
  lock.unlock();
  GifFrameJoin(frame);
  lock.lock();
  frame.Joined = true;
  WriteFinished(t, lock);
}

void GifFramePoolFrame(GifFrameRequest request) {
  if (!GifFramePool.Threads) {
    MakeFrame(request);
    return;
  }
  GifFrameThreads& t = *GifFramePool.Threads;
  std::unique_lock<std::mutex> lock(t.Lock);
  t.Progress.wait(lock, [&] { return t.Requests.size() < t.MaxFrames; });
  t.Requests.push_back(std::move(request));
  t.Requested.notify_one();
}

void GifFramePoolDrain() {
  if (!GifFramePool.Threads) return;
  GifFrameThreads& t = *GifFramePool.Threads;
  std::unique_lock<std::mutex> lock(t.Lock);
  t.Progress.wait(lock, [&] { return t.Requests.empty() && !t.Staging && t.Frames.empty() && !t.Writing; });
}

int GifFramePoolError() {
  if (!GifFramePool.Threads) return GifFramePool.WriteError;
  std::lock_guard<std::mutex> lock(GifFramePool.Threads->Lock);
  return GifFramePool.WriteError;
}

void GifFramePoolReset() {
  GifFramePoolRecord& p = GifFramePool;
  GifFramePoolDrain();
  p.Threads.reset();   // the workers end
  p.Spare.clear();
  p.Written = IndexedScreen{};
  p.Canvas = IndexedScreen{};
  p.File = -1;
  p.End = 0;
  p.WriteError = 0;
}
