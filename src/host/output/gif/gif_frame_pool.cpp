// The frame pool: the screens waiting for the stage, the frames in file order (each with the
// segments still to hand to an encoder), one lock over them. The stage makes one frame at a time,
// in order, and queues it; an encoder takes the next segment of the first frame that has one; a
// thread that finishes a frame's last segment joins the frame; then, unless another thread is
// writing already, it writes every finished frame at the head of the order.
//
// Short of memory or threads, the pool runs with the workers it could start (none: the run's own
// thread does everything), and a thread that cannot allocate what a frame needs fails the file
// with ENOMEM: every frame after is dropped, the file keeps the frames before. No exception leaves
// a pool thread.
#include "host/output/gif/gif_frame_pool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>
#include <utility>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

struct GifFrameThreads;

// A worker: its thread and its string table, allocated before the thread starts.
struct GifFrameWorker {
  GifFrameThreads* Threads = nullptr;
  LzwTable Table;
  pthread_t Thread{};
};

// Screens waiting for the stage: it takes each in a fraction of a frame's encoding time.
constexpr size_t MaxRequests = 2;
// The frames handed to the encoders and not yet written hold at most about this many bytes (one
// frame at least), whatever the number of threads: two frames of 1024 x 768, each six segments.
constexpr size_t MaxQueuedBytes = size_t(4) << 20;
// Jobs of frames written kept for their buffers.
constexpr size_t SpareJobs = 3;

// What a frame in the queue holds: its pixels, about as many bytes of codes, its head and tables.
static size_t QueuedBytes(const GifFrameJob& job) { return job.Pixels.size() * 2 + (size_t(64) << 10); }

struct GifFrameThreads {
  std::mutex Lock;
  std::condition_variable Work;       // a frame was queued, or the workers are to end
  std::condition_variable Progress;   // a frame left the pool, the writer stopped, the stage took or made one
  std::deque<std::unique_ptr<GifFrameJob>> Frames;   // handed over, not yet written, in order
  std::deque<GifFrameRequest> Requests;              // screens waiting for the stage
  std::condition_variable Requested;                 // a screen was handed over, or the end
  size_t Queued = 0;                                 // the QueuedBytes of Frames
  bool Writing = false;
  bool Staging = false;   // the stage is making a frame
  bool Ending = false;
  std::vector<std::unique_ptr<GifFrameWorker>> Workers;   // the ones whose thread started
  LzwTable RunTable;   // the run's own thread encodes with it while it waits for the pool
  pthread_t Stage{};
  bool StageStarted = false;

  ~GifFrameThreads() {
    {
      std::lock_guard<std::mutex> lock(Lock);
      Ending = true;
    }
    Work.notify_all();
    Requested.notify_all();
    if (StageStarted) pthread_join(Stage, nullptr);
    for (const std::unique_ptr<GifFrameWorker>& worker : Workers) pthread_join(worker->Thread, nullptr);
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

// Writes count bytes at offset of file; the errno of a failed write, 0.
static int WriteAt(const uint8_t* bytes, size_t count, uint64_t offset, int file = GifFramePool.File) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = pwrite(file, bytes + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += size_t(n);
  }
  return 0;
}

// Writes the frame and a trailer after it at End; the next frame overwrites the trailer. The
// frame's first byte goes last, over the trailer before it: until then a decoder still ends at
// that trailer, so the file is a whole GIF at every moment. A write that fails leaves the file
// cut back to the frames before (nothing, when it was the first). Returns the write's errno, 0.
static int WriteFrameBytes(std::vector<uint8_t>& bytes) {
  GifFramePoolRecord& p = GifFramePool;
  bytes.push_back(GifTrailer);
  int error = WriteAt(bytes.data() + 1, bytes.size() - 1, p.End + 1);
  if (error == 0) error = WriteAt(bytes.data(), 1, p.End);
  if (error == 0) {
    p.End += bytes.size() - 1;
    return 0;
  }
  while (ftruncate(p.File, off_t(p.End == 0 ? 0 : p.End + 1)) != 0 && errno == EINTR) {
  }
  return error;
}

// Keeps the job of a frame written for a later frame, a few of them.
static void Recycle(std::unique_ptr<GifFrameJob> job) {
  std::vector<std::unique_ptr<GifFrameJob>>& spare = GifFramePool.Spare;
  if (spare.size() < (GifFramePool.Threads ? SpareJobs : 1)) spare.push_back(std::move(job));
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
  job->NextSegment = 0;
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
    t.Queued -= QueuedBytes(*job);   // counted until written: its buffers are in use until then
    Recycle(std::move(job));
    if (error != 0) GifFramePool.WriteError = error;
    t.Progress.notify_all();
  }
  t.Writing = false;
  t.Progress.notify_all();
}

// Runs work; false when it ran out of memory.
template <typename Work>
static bool Attempt(Work work) {
  try {
    work();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The first frame with a segment not yet handed to an encoder; null when none has one.
static GifFrameJob* FrameWithSegment(GifFrameThreads& t) {
  for (const std::unique_ptr<GifFrameJob>& job : t.Frames)
    if (job->NextSegment < job->Segments.size()) return job.get();
  return nullptr;
}

static void FailForMemory() {
  if (GifFramePool.WriteError == 0) GifFramePool.WriteError = ENOMEM;
}

// Encodes the next segment waiting (the lock is held on entry and on return); the thread that
// encodes a frame's last segment joins the frame and writes what is finished. After a failed
// write the segments are passed over: the frame is dropped.
static void EncodeOneSegment(GifFrameThreads& t, std::unique_lock<std::mutex>& lock, LzwTable& table) {
  GifFrameJob* job = FrameWithSegment(t);
  const size_t index = job->NextSegment++;
  bool dropped = GifFramePool.WriteError != 0;
  lock.unlock();
  const bool encoded = dropped || Attempt([&] { GifFrameEncodeSegment(*job, index, table); });
  lock.lock();
  if (!encoded) FailForMemory();
  if (--job->SegmentsLeft > 0) return;
  dropped = GifFramePool.WriteError != 0;
  lock.unlock();
  const bool joined = dropped || Attempt([&] { GifFrameJoin(*job); });
  lock.lock();
  if (!joined) FailForMemory();
  job->Joined = true;
  WriteFinished(t, lock);
}

static void* Worker(void* slot) {
  GifFrameWorker& worker = *static_cast<GifFrameWorker*>(slot);
  GifFrameThreads& t = *worker.Threads;
  std::unique_lock<std::mutex> lock(t.Lock);
  for (;;) {
    t.Work.wait(lock, [&] { return t.Ending || FrameWithSegment(t); });
    if (!FrameWithSegment(t)) return nullptr;
    EncodeOneSegment(t, lock, worker.Table);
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

// Keeps the request's screen in its file, when it asks for it.
static void KeepScreen(const GifFrameRequest& request) {
  if (request.KeepFile < 0) return;
  const IndexedScreen& screen = *request.Screen;
  const int file = request.KeepFile;
  if (WriteAt(&screen.Palette[0][0], sizeof screen.Palette, request.KeepAt, file) != 0 ||
      WriteAt(screen.Pixels.data(), screen.Pixels.size(), request.KeepAt + sizeof screen.Palette, file) != 0)
    GifFramePool.KeepFailed = true;
}

static void* Stage(void* threads) {
  GifFrameThreads& t = *static_cast<GifFrameThreads*>(threads);
  std::unique_lock<std::mutex> lock(t.Lock);
  for (;;) {
    t.Requested.wait(lock, [&] { return t.Ending || !t.Requests.empty(); });
    if (t.Requests.empty()) return nullptr;
    GifFrameRequest request = std::move(t.Requests.front());
    t.Requests.pop_front();
    t.Staging = true;
    const bool dropped = GifFramePool.WriteError != 0;
    t.Progress.notify_all();
    lock.unlock();
    const bool made = dropped || Attempt([&] { MakeFrame(request); });
    KeepScreen(request);
    request.Screen.reset();
    lock.lock();
    if (!made) FailForMemory();
    t.Staging = false;
    t.Progress.notify_all();
  }
}

// A pool thread with a small stack (its work needs little; the large buffers are on the heap).
static bool StartThread(pthread_t& thread, void* (*body)(void*), void* argument) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, size_t(512) << 10);
  const bool started = pthread_create(&thread, &attributes, body, argument) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

static bool StartWorker(GifFrameThreads& t) {
  std::unique_ptr<GifFrameWorker> worker;
  if (!Attempt([&] {
        worker = std::make_unique<GifFrameWorker>();
        LzwTablePrepare(worker->Table, false);
      }))
    return false;
  worker->Threads = &t;
  if (!StartThread(worker->Thread, Worker, worker.get())) return false;
  t.Workers.push_back(std::move(worker));   // room reserved
  return true;
}

// Workers the address space allows under a limit (ulimit -v): each takes its table, its stack and
// its frames' buffers, and the run keeps room for its own.
static int WorkersTheMemoryAllows(int wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const uint64_t used = uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
  const uint64_t keep = uint64_t(96) << 20, perWorker = uint64_t(24) << 20;
  const uint64_t free = limit.rlim_cur > used + keep ? limit.rlim_cur - used - keep : 0;
  return int(std::min<uint64_t>(uint64_t(wanted), free / perWorker));
}

// The stage's tables: wide (the faster) when they are the only ones, else narrow like the workers'.
static void UseTable(bool wide) {
  for (LzwTable& table : GifFramePool.Tables) {
    if (table.Wide == wide) continue;
    table = LzwTable{};   // allocated at its first encode
    table.Wide = wide;
  }
}

void GifFramePoolStart(int file, int threads) {
  GifFramePoolReset();
  GifFramePool.File = file;
  UseTable(true);
  const int cpus = threads > 0 ? threads : GifFramePoolCpus();
  const int wanted = std::min(GifMaxWorkers, threads > 0 ? cpus - 1 : WorkersTheMemoryAllows(cpus - 1));
  if (wanted < 1) return;
  GifFramePoolRecord& p = GifFramePool;
  if (!Attempt([&] {
        p.Threads = std::make_unique<GifFrameThreads>();
        p.Threads->Workers.reserve(size_t(wanted));
        p.Spare.reserve(SpareJobs);
      })) {
    p.Threads.reset();
    return;
  }
  GifFrameThreads& t = *p.Threads;
#ifdef __GLIBC__
  // Buffers of frames made on one thread and freed on another: the large ones are mapped and
  // returned whole (a heap of each thread's leftovers grows with the run otherwise), and the
  // threads share two heaps instead of taking one each (64 MiB of address space apiece).
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
  mallopt(M_ARENA_MAX, 2);
#endif
  // the pool's threads start with every signal blocked, so that Break and the ending signals
  // reach the run's own thread as they did before there were workers
  sigset_t all, was;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &was);
  for (int i = 0; i < wanted && StartWorker(t); ++i) {
  }
  t.StageStarted = !t.Workers.empty() && StartThread(t.Stage, Stage, &t);
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
  if (!t.StageStarted) p.Threads.reset();   // the workers end: the run's own thread does it all
  UseTable(!p.Threads);
}

// Waits until done() holds, encoding waiting segments with table in the meantime.
template <typename Done>
static void HelpUntil(GifFrameThreads& t, std::unique_lock<std::mutex>& lock, LzwTable& table, Done done) {
  while (!done()) {
    if (!FrameWithSegment(t)) {
      t.Progress.wait(lock);
      continue;
    }
    EncodeOneSegment(t, lock, table);
  }
}

void GifFramePoolSubmit(std::unique_ptr<GifFrameJob> job) {
  GifFramePoolRecord& p = GifFramePool;
  if (!p.Threads) {
    for (size_t i = 0; i < job->Segments.size(); i += LzwLanes)
      GifFrameEncodeSegments(*job, i, std::min(LzwLanes, job->Segments.size() - i), p.Tables);
    GifFrameJoin(*job);
    if (p.WriteError == 0) p.WriteError = WriteFrameBytes(job->Bytes);
    Recycle(std::move(job));
    return;
  }
  GifFrameThreads& t = *p.Threads;
  std::unique_lock<std::mutex> lock(t.Lock);
  const size_t bytes = QueuedBytes(*job);
  HelpUntil(t, lock, GifFramePool.Tables[0], [&] { return t.Frames.empty() || t.Queued + bytes <= MaxQueuedBytes; });
  t.Queued += bytes;
  GifFrameJob& frame = *job;
  frame.NextSegment = 0;
  frame.SegmentsLeft = frame.Segments.size();
  t.Frames.push_back(std::move(job));
  t.Work.notify_all();
  if (frame.SegmentsLeft > 0) return;
  lock.unlock();
  const bool joined = Attempt([&] { GifFrameJoin(frame); });
  lock.lock();
  if (!joined) FailForMemory();
  frame.Joined = true;
  WriteFinished(t, lock);
}

void GifFramePoolFrame(GifFrameRequest request) {
  if (!GifFramePool.Threads) {
    MakeFrame(request);
    KeepScreen(request);
    return;
  }
  GifFrameThreads& t = *GifFramePool.Threads;
  std::unique_lock<std::mutex> lock(t.Lock);
  HelpUntil(t, lock, t.RunTable, [&] { return t.Requests.size() < MaxRequests; });
  t.Requests.push_back(std::move(request));
  t.Requested.notify_one();
}

void GifFramePoolDrain() {
  if (!GifFramePool.Threads) return;
  GifFrameThreads& t = *GifFramePool.Threads;
  std::unique_lock<std::mutex> lock(t.Lock);
  HelpUntil(t, lock, t.RunTable, [&] { return t.Requests.empty() && !t.Staging && t.Frames.empty() && !t.Writing; });
}

uint64_t GifFramePoolSwitch(int file, uint64_t end) {
  GifFramePoolDrain();
  GifFramePoolRecord& p = GifFramePool;
  std::unique_lock<std::mutex> lock;
  if (p.Threads) lock = std::unique_lock<std::mutex>(p.Threads->Lock);
  const uint64_t was = p.End;
  p.File = file;
  p.End = end;
  return was;
}

bool GifFramePoolKeepFailed() { return GifFramePool.KeepFailed; }

bool GifFramePoolWroteFrame() {
  if (!GifFramePool.Threads) return GifFramePool.End > 0;
  std::lock_guard<std::mutex> lock(GifFramePool.Threads->Lock);
  return GifFramePool.End > 0;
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
  p.KeepFailed = false;
}
