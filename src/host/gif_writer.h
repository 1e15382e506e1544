// The pieces of an animated GIF as bytes: the header that loops forever, one frame (its delay,
// the rectangle it replaces and its own colour table) and the trailer; and the screens as frames
// see them: scaled to the file's size by nearest neighbour, compared by the colours they show.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/screen.h"

struct GifRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

constexpr uint8_t GifTrailer = 0x3B;

// GIF89a, a logical screen of width x height without a global table, and the application block
// that makes a viewer loop the frames forever.
void GifHeaderBytes(int width, int height, std::vector<uint8_t>& out);
// One frame: the rectangle of canvas (a screen at the file's size) with the canvas's colours as
// its local table, shown for delayCs hundredths of a second and left in place under the next.
void GifFrameBytes(const IndexedScreen& canvas, const GifRect& rect, uint16_t delayCs, std::vector<uint8_t>& out);
// The screen at width x height, each pixel taken from the nearest one on both axes.
void ScaleScreen(const IndexedScreen& screen, int width, int height, IndexedScreen& canvas);
// The smallest rectangle outside which the two canvases (of one size) show the same colours;
// empty (Width 0) when they show the same everywhere.
GifRect ChangedRect(const IndexedScreen& before, const IndexedScreen& after);
