// The pieces of an animated GIF as bytes: the header that loops forever, one frame (its delay,
// the rectangle it replaces and its own colour table) and the trailer; and the screens as frames
// see them: scaled to the file's size by nearest neighbour, compared by the colours they show.
#pragma once
#include <cstdint>
#include <vector>

#include "host/output/gif/gif_lzw.h"
#include "pc/screen.h"

struct GifRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// One frame on its way to the file. Its image data are encoded in segments of LzwSegmentPixels,
// each on its own (on any thread), then joined; the bytes do not depend on who encoded what.
struct GifFrameJob {
  std::vector<uint8_t> Head;     // what goes before the image data, down to the code size
  std::vector<uint8_t> Pixels;   // the rectangle's pixels, row after row
  int MinCodeSize = 2;
  std::vector<LzwBits> Segments;   // the codes of each segment of Pixels
  std::vector<uint8_t> Tail;       // what follows the image data (frames that carry a long delay on)
  std::vector<uint8_t> Bytes;      // the whole frame, once joined
  // the frame pool's, under its lock: the next segment to hand to an encoder, the segments not
  // encoded yet, and whether Bytes are whole
  size_t NextSegment = 0;
  size_t SegmentsLeft = 0;
  bool Joined = false;
};

constexpr uint8_t GifTrailer = 0x3B;

// GIF89a, a logical screen of width x height without a global table, and the application block
// that makes a viewer loop the frames forever.
void GifHeaderBytes(int width, int height, std::vector<uint8_t>& out);
// One frame: the rectangle of canvas (a screen at the file's size) with the canvas's colours as
// its local table, shown for delayCs hundredths of a second and left in place under the next.
// The table and the code size are as small as the largest colour index in the rectangle allows.
void GifFrameBytes(const IndexedScreen& canvas, const GifRect& rect, uint16_t delayCs, std::vector<uint8_t>& out);
// The same in steps, on a job that may have held a frame before (its buffers are reused): the head
// appended to job.Head, the pixels taken and the segments counted; each segment encoded; the frame
// joined into job.Bytes (head, image data, tail).
void GifFramePrepare(const IndexedScreen& canvas, const GifRect& rect, uint16_t delayCs, GifFrameJob& job);
void GifFrameEncodeSegment(GifFrameJob& job, size_t index, LzwTable& table);
void GifFrameJoin(GifFrameJob& job);
// Segments first to first + n - 1 (n up to LzwLanes) at once on this thread, with a table each.
void GifFrameEncodeSegments(GifFrameJob& job, size_t first, size_t n, LzwTable* tables);
// The screen at width x height, each pixel taken from the nearest one on both axes.
void ScaleScreen(const IndexedScreen& screen, int width, int height, IndexedScreen& canvas);
// The smallest rectangle outside which the two canvases (of one size) show the same colours;
// empty (Width 0) when they show the same everywhere.
GifRect ChangedRect(const IndexedScreen& before, const IndexedScreen& after);
