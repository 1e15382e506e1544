// The window front end: the PC's screen in an SDL window on the real clock, keys from the keyboard
// after any script keys, snapshots and the trace as in headless runs.
#pragma once
#include <cstdint>
#include <functional>

#include "host/key_script.h"
#include "pc/pc.h"

constexpr int WindowKeyNone = 0;    // a key press the console does not deliver
constexpr int WindowKeyPress = 1;   // key holds the console's pair (or IsBreak) and its trace name

// Turns an SDL key code and its modifiers (SDL_Keymod bits) into what the console delivers.
int WindowKeyFor(int32_t keycode, uint16_t modifiers, ScriptKey& key);

// The size a mode's image is shown at before scaling: modes narrower than 640 pixels (320 x 200)
// are doubled both ways; every other mode, text modes at 640 x 400 among them, keeps its own.
void WindowViewSize(int imageWidth, int imageHeight, int& viewWidth, int& viewHeight);
// The whole-number scale of the window: the one asked for, else the largest that fits the
// desktop, at least 1.
int WindowScaleFor(int viewWidth, int viewHeight, int desktopWidth, int desktopHeight, int requested);

// Opens the window when a display is there: the X11 or Wayland display that DISPLAY or
// WAYLAND_DISPLAY names, or the SDL video driver SDL_VIDEODRIVER names, starts. scale 0: fit the
// desktop. False: run headless instead.
bool WindowOpen(int scale, bool fullscreen);
// Builds the PC on the real clock with the window front end (script, snapshots and trace from
// the Headless record), runs body until the program ends, writes the final snapshot and closes
// the window. Returns the exit code, -1 when body returned by itself.
int RunWindow(const PcConfig& config, const std::function<void()>& body, bool& flushed);
