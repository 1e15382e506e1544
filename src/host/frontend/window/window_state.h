// The window front end's own record, shared by its two halves: the SDL window (window.cpp) and
// the PC's hooks (window_run.cpp).
#pragma once
#include <SDL.h>
#include <cstdint>
#include <string>

#include "host/frontend/live/window_layout.h"
#include "host/frontend/window/window.h"
#include "pc/screen.h"

struct HostWindowRecord {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;   // the screen image scaled to the picture's place in the window
  int TextureWidth = 0, TextureHeight = 0;
  // the X connection, when the window is on X: slept on while waiting, and noticed when it ends
  void* XDisplay = nullptr;
  unsigned long XWindow = 0;
  int XFd = -1;
  bool DisplayLost = false;   // the connection ended: the run ends as if the window were closed
  bool LossTold = false;
  bool WindowGone = false;   // another client destroyed the window: the run ends as if it were closed
  bool GoneTold = false;
  WindowOptions Options;
  bool Fullscreen = false;      // now: Alt+Enter toggles it
  WindowRect WindowedRect;      // where the window was before it went full screen
  bool CoveredItself = false;   // full screen without a window manager: frameless over the display
  WindowRect Placed;            // the inside's place and size last asked for
  // the desktop: its usable area, the frame the window manager adds, one refresh in ms
  WindowRect Usable{0, 0, 640, 480};
  WindowBorders Borders;
  uint64_t FrameMs = 16;
  // the window's size follows each mode until the user resizes it; then it stays
  bool Shown = false;
  bool UserSized = false;
  int AskedWidth = 0, AskedHeight = 0;
  bool ScaleCutTold = false;   // the one line saying --scale was cut to fit
  int SettleLeft = 0;          // frames still to show again after the window's own resize
  uint64_t SettleAtMs = 0, SettleGapMs = 0;
  // the screen: the mode's image, a scratch one to compare, the image scaled for the window
  ScreenImage Image, Fresh, Scaled;
  bool ScaleDue = true;   // the image or the picture's size changed since it was scaled
  int ViewWidth = 0, ViewHeight = 0;
  bool PresentDue = false;   // picture, window size or exposure changed since the last frame
  bool CheckDue = true;      // the screen may have changed while it was not looked at
  uint64_t LastPresentMs = 0;
  uint64_t LastPumpMs = 0;
  std::string Title;
  uint64_t NoticeUntilMs = 0;   // the title shows a notice (a capture saved) until then
  bool LegendShown = false;     // the key legend is drawn over the picture until the next key
  // the mouse pointer hides over the window after a second without motion
  uint64_t LastMotionMs = 0;
  bool CursorHidden = false;
  // the program's own messages on standard error, for the message box at the end
  std::string ErrorText;
};
extern HostWindowRecord HostWindow;

// window.cpp: the SDL window.
void WindowCheckScreen();    // renders the PC's screen; a frame is due if it changed
void WindowPresentIfDue();   // a due frame, unless one was shown less than a refresh ago
void WindowToggleFullscreen();
void WindowPumpEvents();
void WindowWaitEvents(uint64_t limitMs);   // sleeps until an event, a signal or limitMs, then looks after the window
void WindowClose();
// The title shows text for two seconds, then the mode again.
void WindowShowNotice(const std::string& text);
// The frame as the window shows it, read back at the window's size; false without a frame.
bool WindowReadFrame(ScreenImage& image);
// window_capture.cpp: PrtSc or Ctrl+F5, with Shift the window as shown; false for any other key.
bool WindowCaptureKey(const SDL_Keysym& keysym);
void WindowShowMessage(const std::string& text);   // a desktop message box titled "viewer"
void WindowSetLegend(bool shown);                  // the key legend over the picture, or not
// window_run.cpp: what events do to the PC.
void WindowKeyDown(const SDL_Keysym& keysym);
void WindowPressBreak();
