// The window front end: the PC's screen in an SDL window on the real clock, keys from the keyboard
// after any script keys, snapshots and the trace as in headless runs. SDL is loaded only when a
// display is named, so headless runs never map it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/script/key_script.h"
#include "pc/pc.h"

struct WindowOptions {
  int Scale = 0;   // 0: the largest whole scale that fits the desktop
  bool Fullscreen = false;
  bool SquarePixels = false;   // false: every mode at the 4:3 shape of its monitor
  bool MessageBox = true;      // the program's error message in a box when no one sees stderr
};

enum class WindowOpenResult {
  Opened,
  NoDisplay,   // no display named: a headless run, nothing to say
  Failed,      // a display was named but could not be opened; see reason
};

// Opens the window (hidden until the first frame) on the display the environment names: the X11
// display of DISPLAY, the Wayland one of WAYLAND_DISPLAY, or the SDL video driver of
// SDL_VIDEODRIVER. Without any of them SDL is not even loaded.
WindowOpenResult WindowOpen(const WindowOptions& options, std::string& reason);
// Builds the PC on the real clock with the window front end (script, snapshots and trace from
// the Headless record), runs body until the program ends, writes the final snapshot and closes
// the window. Returns the exit code, -1 when body returned by itself.
int RunWindow(const PcConfig& config, const std::function<void()>& body, bool& flushed);
