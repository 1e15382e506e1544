// The whole run as one animated GIF (--gif): each screen the run shows becomes a frame lasting as
// long as the screen stayed unchanged on the PC's clock, scaled to one size for the file. The file
// is valid after every frame, so a run that ends any way leaves every frame so far.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/screen.h"

// A screen shorter than this is merged into the next one, unless the program waited for a key on
// it (then its frame lasts this long, taken from the next); while the card keeps changing, its
// screen is rendered at most this often.
constexpr uint64_t GifMinFrameMs = 20;
// While the file's size may still grow with a larger mode, the screens written so far are kept
// to be written again at the new size: at the mode's own size, in a temporary file beside the
// GIF (nameless, gone with the run), so that memory does not grow with the run. Past this many
// bytes of them, or when no such file can be kept, the size stays as it is.
constexpr size_t GifHistoryLimitBytes = size_t(128) << 20;
constexpr int GifLargestSide = 4096;

// A screen in the history file: its palette, then its pixels, at Offset.
struct GifHistoryEntry {
  uint64_t Offset = 0;
  int Width = 0, Height = 0, Colours = 0;
  uint32_t DelayCs = 0;
};

struct GifRecorderRecord {
  // the file, whether its header is written (the frame pool writes, in order), and whether a write
  // failed
  std::string Path;
  int File = -1;
  bool Started = false;
  bool Failed = false;
  // the frames' size: given (--gif-size), or grown with the modes of the run
  int Width = 0, Height = 0;
  bool SizeFixed = false;
  // what the card was at the last look, so that a look at an unchanged card costs next to nothing
  bool Seen = false;
  uint32_t SeenWrites = 0;
  std::vector<uint8_t> SeenState, State;
  uint64_t LastCallMs = 0;     // the clock at the last look, less the time the program's own work took since
  uint64_t LastRenderMs = 0;   // the clock when the screen was last rendered
  // a change seen while the clock stood still, rendered once the card is quiet (or time moved)
  bool Deferred = false;
  uint64_t DeferredMs = 0;
  // the screen on show since PendingMs, not yet written (how long it lasts is not known yet), and
  // whether the program waited for a key while it was on show (then it is a frame, however short).
  // PendingMs runs ahead of the clock after a waited screen that was shorter than a frame: its
  // frame took time from the next.
  bool HasPending = false;
  bool PendingWaited = false;
  IndexedScreen Pending, Fresh;
  uint64_t PendingMs = 0;
  // the screens written while the size may still grow, and the file that holds them
  std::vector<GifHistoryEntry> History;
  size_t HistoryBytes = 0;
  int HistoryFile = -1;
};
extern GifRecorderRecord GifRecorder;

// The clock moved by ms for the program's own work (a status check on the virtual clock): a
// screen the program is still drawing is not a screen it shows, so that time does not end one.
void GifRecordWork(uint64_t ms);
// The clock moved while the program waited for a key and nothing changed on the screen: the
// next look counts from here, so the screen the program then draws is not cut into frames.
void GifRecordWaited();
void GifRecorderReset();

enum class GifRecordResult { Ok, Failed };

// Creates (or empties) the file; width and height 0: the size follows the modes of the run.
// GifRecordResult::Failed with errno set when the file cannot be made.
GifRecordResult GifRecordStart(const std::string& path, int width, int height);
// A look at the screen; a new screen ends the frame on show. The front ends look at every status
// check (blocking: false) and at every blocking read, before its wait (blocking: true).
//
// The screen is rendered only when it matters for a frame. A change seen while the clock stands
// still (a decode drawing rows) is noted, and rendered at the next look that finds the card quiet,
// as what was on show from the noted time; a change after the clock moved is rendered at once,
// unless the last rendering was less than GifMinFrameMs ago. At a blocking read the screen is
// rendered whenever it changed, since the clock moves next.
void GifRecordLook(bool blocking);
// The last look, the frame on show written, the file closed.
void GifRecordFinish();
// Every failed write of the file goes through here: one line on standard error, once, and the
// recording stops with the frames written so far.
void GifOutputFailed(int error);
// The frames' size for a run whose modes are at most width x height: 640 x 480 when they fit it,
// else the smallest 4:3 size that holds them (800 x 600, 1024 x 768).
void GifSizeFor(int width, int height, int& gifWidth, int& gifHeight);
