// The --gif recorder. A frame is written when the next screen appears, since only then is its
// length known; the file ends with a trailer that the next frame overwrites.
#include "host/output/gif/gif_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "host/options/outputs.h"
#include "host/output/gif/gif_frame_pool.h"
#include "host/output/gif/gif_writer.h"
#include "pc/clock.h"

GifRecorderRecord GifRecorder;

// The pixel buffers of screens the frame pool is done with, for the next screens to be rendered
// into: a run renders its screens into a few buffers instead of a new one each (which the
// threads that free them would leave scattered over their heaps).
struct SpareBuffers {
  std::mutex Lock;
  std::vector<std::vector<uint8_t>> Buffers;   // room for KeptBuffers of them, made at the start
};
static SpareBuffers Spares;
constexpr size_t KeptBuffers = 4;

// The history is given up: the size stays as it is.
static void DropHistory() {
  GifRecorderRecord& r = GifRecorder;
  if (r.HistoryFile >= 0) {
    GifFramePoolDrain();   // no screen on its way into the file (its number must not be reused under it)
    close(r.HistoryFile);
  }
  r.HistoryFile = -1;
  r.History.clear();
  r.History.shrink_to_fit();
  r.HistoryBytes = 0;
}

void GifRecorderReset() {
  GifFramePoolReset();
  DropHistory();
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

// The file under the path is still the one this run made, and a plain file (a device such as
// /dev/full stays).
static bool PathIsOurFile() {
  struct stat ours, named;
  return fstat(GifRecorder.File, &ours) == 0 && S_ISREG(ours.st_mode) && lstat(GifRecorder.Path.c_str(), &named) == 0 &&
         ours.st_dev == named.st_dev && ours.st_ino == named.st_ino;
}

void GifOutputFailed(int error) {
  GifRecorderRecord& r = GifRecorder;
  r.Failed = true;
  OutputFailed("--gif", r.Path, error);
  DropHistory();   // nothing more is written
  // the frame pool cut the file back to its last whole frame; with none, no file is left
  if (r.File >= 0 && !GifFramePoolWroteFrame() && PathIsOurFile()) RemoveOwnFile(r.Path, r.File);
}

GifRecordResult GifRecordStart(const std::string& path, int width, int height) {
  GifRecorderReset();
  GifRecorder.Path = path;
  {
    // room made now: the pool's threads give buffers back without allocating
    std::lock_guard<std::mutex> lock(Spares.Lock);
    Spares.Buffers.clear();
    try {
      Spares.Buffers.reserve(KeptBuffers);
    } catch (const std::bad_alloc&) {
    }
  }
  GifRecorder.File = OpenOutputCut(path);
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

// A nameless file for the history in folder; -1 when the file system has none to give.
static int NamelessFile(const std::string& folder) {
#ifdef O_TMPFILE
  const int file = open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (file >= 0) return file;
#endif
  std::string name = folder + "/.viewer-gif-XXXXXX";
  const int made = mkostemp(name.data(), O_CLOEXEC);
  if (made >= 0) unlink(name.c_str());
  return made;
}

// The history file, made at the first screen kept: beside the GIF, else in the temporary folder.
static bool OpenHistory() {
  GifRecorderRecord& r = GifRecorder;
  if (r.HistoryFile >= 0) return true;
  const size_t slash = r.Path.rfind('/');
  r.HistoryFile = NamelessFile(slash == std::string::npos ? "." : slash == 0 ? "/" : r.Path.substr(0, slash));
  if (r.HistoryFile < 0) {
    const char* temporary = std::getenv("TMPDIR");
    r.HistoryFile = NamelessFile(temporary && *temporary ? temporary : "/tmp");
  }
  return r.HistoryFile >= 0;
}

static bool ReadAll(int file, void* bytes, size_t count, uint64_t offset) {
  uint8_t* at = static_cast<uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t n = pread(file, at, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    count -= size_t(n);
    offset += uint64_t(n);
  }
  return true;
}

// Takes the screen into the history while the size may grow: where the frame pool is to keep it
// in the history file (false past the limit, or when there is no file: then the size stays as it
// is).
static bool KeepInHistory(const IndexedScreen& screen, uint32_t delayCs, uint64_t& at) {
  GifRecorderRecord& r = GifRecorder;
  if (r.SizeFixed) return false;
  const size_t bytes = sizeof screen.Palette + screen.Pixels.size();
  if (r.HistoryBytes + bytes <= GifHistoryLimitBytes && OpenHistory()) {
    at = r.HistoryBytes;
    r.History.push_back(GifHistoryEntry{at, screen.Width, screen.Height, screen.Colours, delayCs});
    r.HistoryBytes += bytes;
    return true;
  }
  r.SizeFixed = true;
  DropHistory();
  return false;
}

// Hands the screen to the frame pool as the next frame (and to the history file at keepAt, when
// keep).
static void WriteShared(std::shared_ptr<const IndexedScreen> screen, uint32_t delayCs, bool keep = false,
                        uint64_t keepAt = 0) {
  GifRecorderRecord& r = GifRecorder;
  GifFrameRequest request{std::move(screen), delayCs, r.Width, r.Height, !r.Started};
  if (keep) {
    request.KeepFile = r.HistoryFile;
    request.KeepAt = keepAt;
  }
  GifFramePoolFrame(std::move(request));
  r.Started = true;
  CheckWrites();
}

// A buffer the pool is done with, into the screen about to be rendered (when it has none).
static void TakeSpareBuffer(IndexedScreen& screen) {
  if (screen.Pixels.capacity() > 0) return;
  std::lock_guard<std::mutex> lock(Spares.Lock);
  if (Spares.Buffers.empty()) return;
  screen.Pixels = std::move(Spares.Buffers.back());
  Spares.Buffers.pop_back();
}

// The screen for the frame pool; its buffer comes back to the spares when the pool is done with it.
static std::shared_ptr<const IndexedScreen> Shared(IndexedScreen&& screen) {
  return std::shared_ptr<const IndexedScreen>(new IndexedScreen(std::move(screen)), [](const IndexedScreen* done) {
    std::vector<uint8_t> pixels = std::move(const_cast<IndexedScreen*>(done)->Pixels);
    delete done;
    std::lock_guard<std::mutex> lock(Spares.Lock);
    if (Spares.Buffers.size() < Spares.Buffers.capacity()) Spares.Buffers.push_back(std::move(pixels));
  });
}

// The screen moves into the frame (it is left empty), and into the history.
static void WriteFrame(IndexedScreen& screen, uint32_t delayCs) {
  uint64_t at = 0;
  const bool keep = KeepInHistory(screen, delayCs, at);
  WriteShared(Shared(std::move(screen)), delayCs, keep, at);
}

// A screen of the history as it was kept; null when it cannot be read back.
static std::shared_ptr<const IndexedScreen> HistoryScreen(const GifHistoryEntry& entry) {
  IndexedScreen screen;
  TakeSpareBuffer(screen);
  screen.Width = entry.Width;
  screen.Height = entry.Height;
  screen.Colours = entry.Colours;
  screen.Pixels.resize(size_t(entry.Width) * size_t(entry.Height));
  const int file = GifRecorder.HistoryFile;
  if (!ReadAll(file, screen.Palette, sizeof screen.Palette, entry.Offset) ||
      !ReadAll(file, screen.Pixels.data(), screen.Pixels.size(), entry.Offset + sizeof screen.Palette))
    return nullptr;
  return Shared(std::move(screen));
}

// Hands every screen of the history to the frame pool again, at the new size, from the start of
// its file.
static void WriteHistoryAgain() {
  GifRecorderRecord& r = GifRecorder;
  r.Started = false;
  // a failed write drops the history: the loop looks at it afresh each time
  for (size_t i = 0; i < r.History.size() && !r.Failed; ++i) {
    const GifHistoryEntry entry = r.History[i];
    std::shared_ptr<const IndexedScreen> kept = HistoryScreen(entry);
    if (!kept) GifOutputFailed(errno ? errno : EIO);
    if (!kept) break;
    WriteShared(std::move(kept), entry.DelayCs);
  }
  GifFramePoolDrain();
  CheckWrites();
}

// The file written again where it is: when its name is a link (or one of several names of it),
// which a new file put in its place would not keep, or no new file can be made beside it.
static void WriteAgainInPlace() {
  GifRecorderRecord& r = GifRecorder;
  if (ftruncate(r.File, 0) != 0) {
    GifOutputFailed(errno);
    return;
  }
  GifFramePoolSwitch(r.File);
  WriteHistoryAgain();
}

// Writes every screen of the history again at the new size into a new file beside the old one,
// which takes the old one's name once every frame is in it: until then the old file stays as it
// was, a whole GIF. When the new file cannot be written, the old one is what the run leaves.
static void WriteAgainAtNewSize() {
  GifRecorderRecord& r = GifRecorder;
  struct stat old, named;
  const bool plain = fstat(r.File, &old) == 0 && lstat(r.Path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                     named.st_nlink == 1 && named.st_dev == old.st_dev && named.st_ino == old.st_ino;
  std::string temporary = r.Path + ".XXXXXX";
  const int file = plain ? mkostemp(temporary.data(), O_CLOEXEC) : -1;
  if (file < 0) {
    WriteAgainInPlace();
    return;
  }
  fchmod(file, old.st_mode & 07777);
  const int oldFile = r.File;
  const uint64_t oldEnd = GifFramePoolSwitch(file);
  r.File = file;
  WriteHistoryAgain();
  if (!r.Failed && !ReplaceOwnFile(temporary, r.Path, oldFile)) GifOutputFailed(errno);
  if (!r.Failed) {
    close(oldFile);
    return;
  }
  // the old file stays, whole, with the frames it had
  unlink(temporary.c_str());
  GifFramePoolSwitch(oldFile, oldEnd);
  close(file);
  r.File = oldFile;
}

// A screen larger than the frames: the file is written again from the start at the size that
// holds it (unless the size is fixed, when the screen is scaled down into the frames).
static void GrowFor(const IndexedScreen& screen) {
  GifRecorderRecord& r = GifRecorder;
  if (r.SizeFixed || (screen.Width <= r.Width && screen.Height <= r.Height)) return;
  if (r.Started) {
    GifFramePoolDrain();   // every frame written, every screen kept
    CheckWrites();
    if (r.Failed) return;
    if (GifFramePoolKeepFailed()) {   // the history is not whole: the size stays as it is
      r.SizeFixed = true;
      DropHistory();
      return;
    }
  }
  GifSizeFor(std::max(screen.Width, r.Width), std::max(screen.Height, r.Height), r.Width, r.Height);
  if (r.Started) WriteAgainAtNewSize();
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
  TakeSpareBuffer(r.Fresh);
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
