// Window geometry: view shapes, whole-number fits, letterboxing and keeping the window on screen.
#include "host/frontend/live/window_layout.h"

#include <algorithm>
#include <cstdint>

// Turns a mode's image size into a view shape with integer arithmetic, then fits that view into a
// desktop area or a drawing output. Both fits share two helpers: a whole scale, and a proportional
// fit for when that scale is 0. Placement clamps each axis by itself. No state is kept between
// calls.
void WindowViewSize(int imageWidth, int imageHeight, bool square, int& viewWidth, int& viewHeight) {
  const int factor = imageWidth > 0 && imageWidth < 640 ? 2 : 1;
  viewWidth = imageWidth * factor;
  // Adding 2 rounds to the nearest: a 320 x 200 image gives 640 x 480 here, or 640 x 400 with
  // square pixels.
  viewHeight = square ? imageHeight * factor : (viewWidth * 3 + 2) / 4;
}

int WindowFitScale(int viewWidth, int viewHeight, int areaWidth, int areaHeight, int requested) {
  if (viewWidth <= 0 || viewHeight <= 0) return 0;
  int scale = std::min(areaWidth / viewWidth, areaHeight / viewHeight);
  if (requested > 0) scale = std::min(scale, requested);
  return std::max(scale, 0);
}

// The largest size of the view's shape inside the area (never zero).
static void ShrinkToFit(int viewWidth, int viewHeight, int areaWidth, int areaHeight, int& width, int& height) {
  // Cross-multiplying compares the shapes without rounding, in 64 bits so the products cannot
  // overflow. A 640 x 480 view in 600 x 400: 288000 > 256000, so height limits and the width
  // becomes 533.
  if (int64_t(areaWidth) * viewHeight <= int64_t(areaHeight) * viewWidth) {
    width = areaWidth;
    height = int(int64_t(areaWidth) * viewHeight / viewWidth);
  } else {
    height = areaHeight;
    width = int(int64_t(areaHeight) * viewWidth / viewHeight);
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
}

void WindowSizeFor(int viewWidth, int viewHeight, int areaWidth, int areaHeight, int requested, int& width,
                   int& height) {
  const int scale = WindowFitScale(viewWidth, viewHeight, areaWidth, areaHeight, requested);
  if (scale >= 1) {
    width = viewWidth * scale;
    height = viewHeight * scale;
    return;
  }
  ShrinkToFit(viewWidth, viewHeight, areaWidth, areaHeight, width, height);
}

WindowRect WindowContentRect(int viewWidth, int viewHeight, int outputWidth, int outputHeight, bool whole) {
  WindowRect rect;
  if (viewWidth <= 0 || viewHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return rect;
  // Scale 0 selects the proportional fit, which enlarges as well as shrinks.
  const int scale = whole ? WindowFitScale(viewWidth, viewHeight, outputWidth, outputHeight, 0) : 0;
  if (scale >= 1) {
    rect.W = viewWidth * scale;
    rect.H = viewHeight * scale;
  } else {
    ShrinkToFit(viewWidth, viewHeight, outputWidth, outputHeight, rect.W, rect.H);
  }
  rect.X = (outputWidth - rect.W) / 2;
  rect.Y = (outputHeight - rect.H) / 2;
  return rect;
}

// One axis of WindowPlace: the inner start for a window centred at centre, frame included.
static int PlaceAxis(int centre, int size, int usableStart, int usableSize, int before, int after) {
  const int lowest = usableStart + before;
  const int highest = usableStart + usableSize - size - after;
  const int wanted = centre - size / 2;
  // The lower bound is applied last, so it wins when an oversized window puts highest below
  // lowest.
  return std::max(lowest, std::min(wanted, highest));
}

void WindowPlace(int centreX, int centreY, int width, int height, const WindowRect& usable,
                 const WindowBorders& borders, int& x, int& y) {
  x = PlaceAxis(centreX, width, usable.X, usable.W, borders.Left, borders.Right);
  y = PlaceAxis(centreY, height, usable.Y, usable.H, borders.Top, borders.Bottom);
}
