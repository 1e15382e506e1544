// The --gif recorder. A frame is written when the next screen appears, since only then is its
// length known; the file ends with a trailer that the next frame overwrites.
#include "host/gif_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "host/gif_frame_pool.h"
#include "host/gif_writer.h"
#include "host/outputs.h"
#include "pc/clock.h"

GifRecorderRecord GifRecorder;

void GifRecorderReset() {
  GifFramePoolReset();
  if (GifRecorder.File >= 0) close(GifRecorder.File);
  GifRecorder = GifRecorderRecord{};
}

// The one clock frames are timed by: the PC's (virtual in a headless run, real in a window).
static uint64_t FrameClockMs() { return ClockNowMs(); }

// Hundredths of a second, rounded: a frame lasts from the rounded start to the rounded end, so the
// delays add up to the whole run within half a hundredth.
static uint64_t Centiseconds(uint64_t ms) { return (ms + 5) / 10; }

void GifSizeFor(int width, int height, int& gifWidth, int& gifHeight) {
  if (width <= 640 && height <= 480) {
    gifWidth = 640;
    gifHeight = 480;
    return;
  }
  gifWidth = std::max(width, (height * 4 + 2) / 3);
  gifWidth += gifWidth % 4 == 0 ? 0 : 4 - gifWidth % 4;   // a whole 4:3 pair
  gifHeight = gifWidth / 4 * 3;
}

// The file under the path is still the one this run made.
static bool PathIsOurFile() {
  struct stat ours, named;
  return fstat(GifRecorder.File, &ours) == 0 && stat(GifRecorder.Path.c_str(), &named) == 0 &&
         ours.st_dev == named.st_dev && ours.st_ino == named.st_ino;
}

void GifOutputFailed(int error) {
  GifRecorderRecord& r = GifRecorder;
  r.Failed = true;
  OutputFailed("--gif", r.Path, error);
  // the frame pool cut the file back to its last whole frame; with none, no file is left
  if (r.File >= 0 && !GifFramePoolWroteFrame() && PathIsOurFile()) unlink(r.Path.c_str());
}

GifRecordResult GifRecordStart(const std::string& path, int width, int height) {
  GifRecorderReset();
  GifRecorder.Path = path;
  GifRecorder.File = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (GifRecorder.File < 0) return GifRecordResult::Failed;
  GifFramePoolStart(GifRecorder.File);
  GifRecorder.Width = width;
  GifRecorder.Height = height;
  GifRecorder.SizeFixed = width > 0 && height > 0;
  return GifRecordResult::Ok;
}

// A failed write of the frame pool, told once.
static void CheckWrites() {
  if (GifRecorder.Failed) return;
  if (const int error = GifFramePoolError()) GifOutputFailed(error);
}

// Hands the screen to the frame pool as the next frame, and keeps it while the size may grow.
static void WriteShared(std::shared_ptr<const IndexedScreen> screen, uint32_t delayCs) {
  GifRecorderRecord& r = GifRecorder;
  GifFramePoolFrame(GifFrameRequest{screen, delayCs, r.Width, r.Height, !r.Started});
  r.Started = true;
  CheckWrites();
  if (r.SizeFixed) return;
  r.HistoryBytes += screen->Pixels.size() + sizeof(GifHistoryEntry);
  r.History.push_back(GifHistoryEntry{std::move(screen), delayCs});
  if (r.HistoryBytes <= GifHistoryLimitBytes) return;
  r.SizeFixed = true;
  r.History.clear();
}

// The screen moves into the frame: it is left empty.
static void WriteFrame(IndexedScreen& screen, uint32_t delayCs) {
  WriteShared(std::make_shared<const IndexedScreen>(std::move(screen)), delayCs);
}

// A screen larger than the frames: the file is written again from the start at the size that
// holds it (unless the size is fixed, when the screen is scaled down into the frames).
static void GrowFor(const IndexedScreen& screen) {
  GifRecorderRecord& r = GifRecorder;
  if (r.SizeFixed || (screen.Width <= r.Width && screen.Height <= r.Height)) return;
  GifSizeFor(std::max(screen.Width, r.Width), std::max(screen.Height, r.Height), r.Width, r.Height);
  if (!r.Started) return;
  GifFramePoolDrain();
  CheckWrites();
  if (r.Failed) return;
  if (ftruncate(r.File, 0) != 0) {
    GifOutputFailed(errno);
    return;
  }
  GifFramePool.End = 0;
  r.Started = false;
  std::vector<GifHistoryEntry> history = std::move(r.History);
  r.History.clear();
  r.HistoryBytes = 0;
  for (GifHistoryEntry& entry : history) WriteShared(std::move(entry.Screen), entry.DelayCs);
}

// The card's state that the screen is made of: false when it is as the last look saw it.
static bool CardChanged() {
  GifRecorderRecord& r = GifRecorder;
  std::vector<uint8_t>& state = r.State;
  ScreenRegisters(state);
  if (r.Seen && r.SeenWrites == ScreenWrites() && state == r.SeenState) return false;
  std::swap(r.SeenState, state);
  r.SeenWrites = ScreenWrites();
  r.Seen = true;
  return true;
}

static bool SameScreen(const IndexedScreen& a, const IndexedScreen& b) {
  return a.Width == b.Width && a.Height == b.Height && ChangedRect(a, b).Width == 0;
}

// Hundredths from the start of the screen on show to endMs: at least a frame's when the program
// waited on it (PendingMs may then be ahead of endMs).
static uint32_t PendingLength(uint64_t endMs) {
  const GifRecorderRecord& r = GifRecorder;
  const uint64_t end = Centiseconds(endMs), start = Centiseconds(r.PendingMs);
  const uint64_t length = end > start ? end - start : 0;
  return uint32_t(r.PendingWaited ? std::max<uint64_t>(length, GifMinFrameMs / 10) : length);
}

// Renders the screen as on show from startMs: a new screen ends the frame on show, which is
// written unless it lasted less than a frame (then the new screen takes its time).
static void RenderFrom(uint64_t startMs) {
  GifRecorderRecord& r = GifRecorder;
  r.Deferred = false;
  r.LastRenderMs = FrameClockMs();
  RenderIndexed(r.Fresh);
  if (r.HasPending && SameScreen(r.Fresh, r.Pending)) return;
  GrowFor(r.Fresh);
  if (!r.HasPending) {
    r.PendingMs = startMs;
  } else if (r.PendingWaited || startMs >= r.PendingMs + GifMinFrameMs) {
    const uint32_t length = PendingLength(startMs);
    const uint64_t endCs = Centiseconds(r.PendingMs) + length;
    WriteFrame(r.Pending, length);
    r.PendingMs = endCs > Centiseconds(startMs) ? endCs * 10 : startMs;   // the next frame starts later
  }
  std::swap(r.Pending, r.Fresh);
  r.HasPending = true;
  r.PendingWaited = false;
}

void GifRecordWork(uint64_t ms) { GifRecorder.LastCallMs += ms; }

void GifRecordWaited() { GifRecorder.LastCallMs = FrameClockMs(); }

// Runs a step of the recording; one that runs out of memory ends the recording as a failed write
// does, with the frames written so far.
template <typename Step>
static void Guarded(Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    if (!GifRecorder.Failed) GifOutputFailed(ENOMEM);
  }
}

static void Look(bool blocking) {
  GifRecorderRecord& r = GifRecorder;
  if (r.File < 0 || r.Failed || !ScreenHasMode()) return;
  const uint64_t now = FrameClockMs();
  const bool moved = now != r.LastCallMs;
  r.LastCallMs = now;
  const bool changed = CardChanged();
  if (blocking) {
    if (changed || r.Deferred) RenderFrom(now);
    r.PendingWaited = r.HasPending;
  } else if (!changed) {
    if (r.Deferred) RenderFrom(r.DeferredMs);
  } else if (moved && now - r.LastRenderMs >= GifMinFrameMs) {
    RenderFrom(now);
  } else {
    r.Deferred = true;
    r.DeferredMs = now;
  }
}

void GifRecordLook(bool blocking) {
  Guarded([&] { Look(blocking); });
}

void GifRecordFinish() {
  GifRecorderRecord& r = GifRecorder;
  if (r.File < 0) return;
  GifRecordLook(true);
  if (r.HasPending && !r.Failed) {
    r.PendingWaited = true;   // the last screen is a frame, however short
    Guarded([&] { WriteFrame(r.Pending, PendingLength(FrameClockMs())); });
  }
  GifFramePoolDrain();   // every frame in flight written
  CheckWrites();
  GifFramePoolReset();
  if (close(r.File) != 0 && !r.Failed) GifOutputFailed(errno);
  r.File = -1;
}
