// Enlarging the screen image for the window "sharp": each axis first by the largest whole factor
// that fits, every source pixel repeated, then the rest of the way smoothly. Every source row and
// column ends up the same width on screen, and only the screen pixels where two source pixels
// meet are blends of the two. At a whole scale it is plain nearest-neighbour; made smaller than
// the image it is plain bilinear, so thin lines do not vanish.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/screen.h"

// Where one screen pixel of an axis takes its colour: source pixel First, blended towards the
// next one by Weight / 256 (0: First alone).
struct ScaleTap {
  int First = 0;
  int Weight = 0;
};

// The taps of one axis scaled from sourceSize to screenSize pixels.
std::vector<ScaleTap> SharpScaleTaps(int sourceSize, int screenSize);

// The image scaled to width x height into out.
void SharpScale(const ScreenImage& image, int width, int height, ScreenImage& out);
