// The key legend the window draws over the screen: a key the program has no use for (F1, or a key
// the console does not deliver) shows the keys of the screen in view, and the next key takes it
// away. Neither key that shows it nor the key that takes it away reaches the program when it is
// a legend key itself; any other key does its own work as well.
#pragma once
#include <SDL.h>

#include "pc/screen.h"

// True for a key press that shows the legend: F1, or a key the console does not deliver
// (not a modifier or lock key on its own, and neither with Alt or the desktop key, which belong to
// the desktop). The window's own keys (Alt+Enter, the capture keys) are taken before this.
bool WindowLegendKey(const SDL_Keysym& keysym);
// Draws the legend of the file list's keys (picker) or the viewer's over the image, centred, the
// picture darkened under it, the characters at the largest whole size that fits.
void WindowDrawLegend(ScreenImage& image, bool picker);
