// The window's geometry, worked out without SDL: the shape a mode is shown at, the whole-number
// scale that fits a desktop, where the picture sits inside the window, and where the window goes.
#pragma once

struct WindowRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const WindowRect&) const = default;
};

// The size of a mode's image at scale 1. Modes narrower than 640 pixels (320 x 200) are doubled
// across. With the monitor's shape (square false) the height is three quarters of that width, as
// on the 4:3 screen the modes were made for; with square pixels it is the image's own height,
// doubled along with the width.
void WindowViewSize(int imageWidth, int imageHeight, bool square, int& viewWidth, int& viewHeight);

// The largest whole scale at which the view fits the area, capped at requested when that is
// given (non-zero); 0 when even scale 1 does not fit.
int WindowFitScale(int viewWidth, int viewHeight, int areaWidth, int areaHeight, int requested);

// The window's inner size for a view: the view at the fit scale, or when even scale 1 does not
// fit, scaled down to the largest size of the same shape that does.
void WindowSizeFor(int viewWidth, int viewHeight, int areaWidth, int areaHeight, int requested, int& width,
                   int& height);

// Where the view is drawn in an output of the given size, centred with black around it: at the
// largest whole scale that fits when whole is set (full screen), else as large as the output
// allows at the view's shape; scaled down to fit when even scale 1 does not.
WindowRect WindowContentRect(int viewWidth, int viewHeight, int outputWidth, int outputHeight, bool whole);

// Frame sizes around the window's inner area that the window manager adds.
struct WindowBorders {
  int Top = 0, Left = 0, Bottom = 0, Right = 0;
};

// The inner area's position for a window of the given inner size whose centre should stay at
// (centreX, centreY), moved as little as needed to keep the window and its frame on the usable
// desktop; a window larger than the desktop keeps its top-left corner (and title) on screen.
void WindowPlace(int centreX, int centreY, int width, int height, const WindowRect& usable,
                 const WindowBorders& borders, int& x, int& y);
