// The SDL window: opened hidden and shown at the first frame, sized for each mode until the user
// resizes it, a frame presented only when the picture, the window or its exposure changed (and
// at most once a refresh), the picture scaled sharp and letterboxed at the monitor's shape, full
// screen on Alt+Enter; waits sleep until something happens.
#include <poll.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "host/common/break_signals.h"
#include "host/frontend/live/live_front.h"
#include "host/frontend/live/live_shown.h"
#include "host/frontend/live/window_scale.h"
#include "host/frontend/window/sdl_library.h"
#include "host/frontend/window/window_icon.h"
#include "host/frontend/window/window_legend.h"
#include "host/frontend/window/window_state.h"
#include "host/frontend/window/window_x11.h"
#include "pc/clock.h"
#include "pc/screen.h"

HostWindowRecord HostWindow;

constexpr uint64_t PointerHideMs = 1000;   // the pointer hides after this long without motion
// a wait that cannot sleep on the display's connection (other video drivers) looks this often
constexpr uint64_t SignalLookMs = 50;
constexpr uint64_t NoticeMs = 2000;   // a notice stays in the title this long
// X may apply a resize only after SDL has reported it done, so a frame shown at once can land in
// the old size. After each resize of its own the window shows its frame again a few times.
constexpr uint64_t SettleFirstMs = 40;
constexpr int SettleFrames = 3;   // at 40, 160 and 640 ms after the resize

// ---- Title and size ----

static std::string TitleForMode() {
  const ScreenModeInfo mode = CurrentScreenMode();
  if (!mode.Shown) return "viewer";
  char title[96];
  if (mode.Text) std::snprintf(title, sizeof title, "viewer \u2014 text %d \u00d7 %d", mode.Columns, mode.Rows);
  else
    std::snprintf(title, sizeof title, "viewer \u2014 %d \u00d7 %d, %d colours", mode.Width, mode.Height, mode.Colours);
  return title;
}

// X turns a title into the locale's own encoding before it sets it, and drops one that does not
// convert, as any non-ASCII title does in the C locale. Under a UTF-8 locale nothing is lost, so
// the title is set under one (the program's own locale comes back at once).
static void SetTitle(const std::string& title) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  Sdl.SetWindowTitle(HostWindow.Window, utf8 ? title.c_str() : "viewer");
  std::setlocale(LC_CTYPE, saved.c_str());
}

// The title names the file the screen shows (the picture, the name under the picker's cursor)
// by its host name, then the mode; a notice showing keeps its place until it ends.
static void UpdateTitle() {
  LiveLookAtShown();
  const std::string& name = LiveShown.Name;
  const std::string mode = TitleForMode();
  const std::string title = name.empty() ? mode : name + " \u2014 " + mode;
  if (title != HostWindow.Title && HostWindow.NoticeUntilMs == 0) SetTitle(title);
  HostWindow.Title = title;
}

// The frame as X has it now (SDL learns of a change only when it next takes events).
static void QueryBorders() {
  if (WindowX11Frame(HostWindow.Borders)) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (Sdl.GetWindowBordersSize(HostWindow.Window, &top, &left, &bottom, &right) == 0)
    HostWindow.Borders = WindowBorders{top, left, bottom, right};
}

// One line, once a run, when --scale=N would make the window larger than the desktop.
static void TellScaleCut(int areaWidth, int areaHeight) {
  const int asked = HostWindow.Options.Scale;
  if (asked <= 0 || HostWindow.ScaleCutTold) return;
  if (WindowFitScale(HostWindow.ViewWidth, HostWindow.ViewHeight, areaWidth, areaHeight, asked) >= asked) return;
  HostWindow.ScaleCutTold = true;
  std::fprintf(stderr, "viewer: --scale=%d does not fit the desktop (%d x %d); the window is made smaller\n", asked,
               HostWindow.Usable.W, HostWindow.Usable.H);
}

static void StartSettling() {
  HostWindow.SettleGapMs = SettleFirstMs;
  HostWindow.SettleAtMs = ClockNowMs() + SettleFirstMs;
  HostWindow.SettleLeft = SettleFrames;
}

// The window's inside to the given place and size.
static void PlaceWindow(const WindowRect& rect) {
  HostWindow.Placed = rect;
  HostWindow.AskedWidth = rect.W;
  HostWindow.AskedHeight = rect.H;
  Sdl.SetWindowSize(HostWindow.Window, rect.W, rect.H);
  const WindowBorders& b = HostWindow.Borders;
  if (!WindowX11Move(rect.X, rect.Y, b.Left, b.Top)) Sdl.SetWindowPosition(HostWindow.Window, rect.X, rect.Y);
  StartSettling();
}

// Where the window's inside is on the desktop. Under a window manager that frames it, SDL on X
// reports the place shifted by the frame, and moves the window by a frame it may not know yet, so
// each round trip would move the window; on X the window is placed and looked at directly.
static void WindowPosition(int& x, int& y) {
  if (!WindowX11Position(x, y)) Sdl.GetWindowPosition(HostWindow.Window, &x, &y);
}

// Sizes the window for the mode on the usable desktop and places it around the given centre, as
// near to it as the desktop allows with the frame on it.
static void FitAround(int centreX, int centreY) {
  const WindowRect& usable = HostWindow.Usable;
  const WindowBorders& b = HostWindow.Borders;
  const int areaWidth = usable.W - b.Left - b.Right, areaHeight = usable.H - b.Top - b.Bottom;
  int width = 0, height = 0, x = 0, y = 0;
  WindowSizeFor(HostWindow.ViewWidth, HostWindow.ViewHeight, areaWidth, areaHeight, HostWindow.Options.Scale, width,
                height);
  TellScaleCut(areaWidth, areaHeight);
  WindowPlace(centreX, centreY, width, height, usable, b, x, y);
  PlaceWindow(WindowRect{x, y, width, height});
}

// Sizes the window for the mode and keeps it around its centre (the desktop's, before it is shown).
static void FitWindow() {
  if (HostWindow.Fullscreen || HostWindow.UserSized) return;
  QueryBorders();
  const WindowRect& usable = HostWindow.Usable;
  int centreX = usable.X + usable.W / 2, centreY = usable.Y + usable.H / 2;
  if (HostWindow.Shown) {
    int x = 0, y = 0, w = 0, h = 0;
    WindowPosition(x, y);
    Sdl.GetWindowSize(HostWindow.Window, &w, &h);
    centreX = x + w / 2;
    centreY = y + h / 2;
  }
  // a window minimised, or just back from it, may not be at its place on the screen yet (openbox
  // reports it far off the desktop for a moment): it stays around where it was put
  const WindowRect& placed = HostWindow.Placed;
  const bool offDesktop =
      centreX < usable.X || centreX >= usable.X + usable.W || centreY < usable.Y || centreY >= usable.Y + usable.H;
  if (HostWindow.Shown && placed.W > 0 && (offDesktop || (HostWindow.XDisplay && !WindowX11Viewable()))) {
    centreX = placed.X + placed.W / 2;
    centreY = placed.Y + placed.H / 2;
  }
  FitAround(centreX, centreY);
}

static bool SameBorders(const WindowBorders& a, const WindowBorders& b) {
  return a.Top == b.Top && a.Left == b.Left && a.Bottom == b.Bottom && a.Right == b.Right;
}

// The frame the window manager adds is known only once it has taken the window: when it comes or
// changes, a window the user has not sized is fitted again, around the place it was given.
static void WatchBorders() {
  if (HostWindow.Fullscreen || !HostWindow.Shown) return;
  const WindowBorders before = HostWindow.Borders;
  QueryBorders();
  if (SameBorders(before, HostWindow.Borders) || HostWindow.UserSized) return;
  const WindowRect& placed = HostWindow.Placed;
  FitAround(placed.X + placed.W / 2, placed.Y + placed.H / 2);
}

// Full screen on the desktop's own mode. SDL asks the window manager for it; without one nobody
// acts on that, so the window first covers the display itself, without a frame. Under a manager
// the frame is left alone: some (i3) do not give a frame back once a window has dropped it. The
// windowed place and size come back when it ends.
static void EnterFullscreen() {
  WindowRect& saved = HostWindow.WindowedRect;
  WindowPosition(saved.X, saved.Y);
  Sdl.GetWindowSize(HostWindow.Window, &saved.W, &saved.H);
  SDL_Rect bounds;
  const int display = std::max(Sdl.GetWindowDisplayIndex(HostWindow.Window), 0);
  HostWindow.CoveredItself = !WindowX11Managed() && Sdl.GetDisplayBounds(display, &bounds) == 0;
  if (HostWindow.CoveredItself) {
    Sdl.SetWindowBordered(HostWindow.Window, SDL_FALSE);
    Sdl.SetWindowPosition(HostWindow.Window, bounds.x, bounds.y);
    Sdl.SetWindowSize(HostWindow.Window, bounds.w, bounds.h);
  }
  Sdl.SetWindowFullscreen(HostWindow.Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

static void LeaveFullscreen() {
  const WindowRect& saved = HostWindow.WindowedRect;
  Sdl.SetWindowFullscreen(HostWindow.Window, 0);
  if (HostWindow.CoveredItself) Sdl.SetWindowBordered(HostWindow.Window, SDL_TRUE);
  HostWindow.CoveredItself = false;
  if (saved.W <= 0 || saved.H <= 0) return FitWindow();
  // the frame is the one from before: the window manager gives it back only later
  if (HostWindow.UserSized) PlaceWindow(saved);
  else FitAround(saved.X + saved.W / 2, saved.Y + saved.H / 2);
}

static void ApplyFullscreen() {
  if (HostWindow.Fullscreen) EnterFullscreen();
  else LeaveFullscreen();
  StartSettling();
  HostWindow.PresentDue = true;
}

void WindowToggleFullscreen() {
  HostWindow.Fullscreen = !HostWindow.Fullscreen;
  ApplyFullscreen();
}

// A new mode: the window fitted and, the first time, shown.
static void StartMode() {
  const ScreenImage& image = HostWindow.Image;
  WindowViewSize(image.Width, image.Height, HostWindow.Options.SquarePixels, HostWindow.ViewWidth,
                 HostWindow.ViewHeight);
  // X does not always report a resize of a window that is not mapped yet, so the window is shown
  // at the size it was made with (the power-on screen's) and fitted after that
  if (!HostWindow.Shown) {
    Sdl.ShowWindow(HostWindow.Window);
    HostWindow.Shown = true;
    if (HostWindow.Fullscreen) ApplyFullscreen();
  }
  FitWindow();
}

// ---- Frames ----

static bool Minimised() {
  return HostWindow.Shown && (Sdl.GetWindowFlags(HostWindow.Window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

void WindowCheckScreen() {
  HostWindow.CheckDue = Minimised();   // looked at again once the window is back
  if (HostWindow.CheckDue || !LiveScreenMayHaveChanged()) return;
  ScreenImage& fresh = HostWindow.Fresh;
  RenderScreen(fresh);
  if (fresh.Width <= 0 || fresh.Height <= 0) return;
  UpdateTitle();   // another file may show the same pixels
  const bool newMode =
      !HostWindow.Shown || fresh.Width != HostWindow.Image.Width || fresh.Height != HostWindow.Image.Height;
  if (!newMode && fresh.Rgb == HostWindow.Image.Rgb) return;
  std::swap(HostWindow.Image, fresh);
  if (newMode) StartMode();
  HostWindow.ScaleDue = true;
  HostWindow.PresentDue = true;
}

// The image scaled to the picture's place, in a texture of that size (made anew when it changes).
static bool PrepareTexture(int width, int height) {
  if (!HostWindow.ScaleDue && HostWindow.Texture && width == HostWindow.TextureWidth &&
      height == HostWindow.TextureHeight)
    return true;
  if (!HostWindow.Texture || width != HostWindow.TextureWidth || height != HostWindow.TextureHeight) {
    if (HostWindow.Texture) Sdl.DestroyTexture(HostWindow.Texture);
    HostWindow.Texture =
        Sdl.CreateTexture(HostWindow.Renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width, height);
    HostWindow.TextureWidth = width;
    HostWindow.TextureHeight = height;
  }
  if (!HostWindow.Texture) return false;
  SharpScale(HostWindow.Image, width, height, HostWindow.Scaled);
  if (HostWindow.LegendShown) WindowDrawLegend(HostWindow.Scaled, CurrentScreenMode().Text);
  Sdl.UpdateTexture(HostWindow.Texture, nullptr, HostWindow.Scaled.Rgb.data(), width * 3);
  HostWindow.ScaleDue = false;
  return true;
}

// The frame into the renderer, not yet shown.
static void DrawFrame() {
  SDL_Renderer* renderer = HostWindow.Renderer;
  Sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
  Sdl.RenderClear(renderer);
  int outputWidth = 0, outputHeight = 0;
  if (HostWindow.Image.Width > 0 && Sdl.GetRendererOutputSize(renderer, &outputWidth, &outputHeight) == 0) {
    // full screen too is as large as the view's shape fits, enlarged sharp like the window
    const WindowRect r =
        WindowContentRect(HostWindow.ViewWidth, HostWindow.ViewHeight, outputWidth, outputHeight, false);
    const SDL_Rect target{r.X, r.Y, r.W, r.H};
    if (r.W > 0 && r.H > 0 && PrepareTexture(r.W, r.H)) Sdl.RenderCopy(renderer, HostWindow.Texture, nullptr, &target);
  }
}

static void Present() {
  DrawFrame();
  Sdl.RenderPresent(HostWindow.Renderer);
  HostWindow.LastPresentMs = ClockNowMs();
  HostWindow.PresentDue = false;
}

bool WindowReadFrame(ScreenImage& image) {
  if (!HostWindow.Shown || !HostWindow.Texture) return false;
  WindowCheckScreen();
  DrawFrame();
  int width = 0, height = 0;
  if (Sdl.GetRendererOutputSize(HostWindow.Renderer, &width, &height) != 0 || width <= 0 || height <= 0) return false;
  image.Width = width;
  image.Height = height;
  image.Rgb.resize(size_t(width) * size_t(height) * 3);
  const bool read =
      Sdl.RenderReadPixels(HostWindow.Renderer, nullptr, SDL_PIXELFORMAT_RGB24, image.Rgb.data(), width * 3) == 0;
  Sdl.RenderPresent(HostWindow.Renderer);
  HostWindow.LastPresentMs = ClockNowMs();
  HostWindow.PresentDue = false;
  return read;
}

void WindowSetLegend(bool shown) {
  if (HostWindow.LegendShown == shown) return;
  HostWindow.LegendShown = shown;
  HostWindow.ScaleDue = true;
  HostWindow.PresentDue = true;
}

void WindowShowNotice(const std::string& text) {
  SetTitle(text);
  HostWindow.NoticeUntilMs = ClockNowMs() + NoticeMs;
}

void WindowPresentIfDue() {
  if (!HostWindow.PresentDue || !HostWindow.Shown || HostWindow.DisplayLost || HostWindow.WindowGone || Minimised())
    return;
  if (ClockNowMs() - HostWindow.LastPresentMs < HostWindow.FrameMs) return;
  Present();
}

// ---- Events ----

static void OnWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_RESIZED:
      if (!HostWindow.Fullscreen && (event.data1 != HostWindow.AskedWidth || event.data2 != HostWindow.AskedHeight))
        HostWindow.UserSized = true;
      HostWindow.PresentDue = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      HostWindow.CheckDue = true;
      HostWindow.PresentDue = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED: HostWindow.PresentDue = true; break;
    default: break;
  }
}

static void OnPointerMotion() {
  HostWindow.LastMotionMs = ClockNowMs();
  if (!HostWindow.CursorHidden) return;
  Sdl.ShowCursor(SDL_ENABLE);
  HostWindow.CursorHidden = false;
}

static void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: WindowPressBreak(); break;
    case SDL_KEYDOWN: WindowKeyDown(event.key.keysym); break;
    case SDL_MOUSEMOTION: OnPointerMotion(); break;
    case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
    default: break;
  }
}

// The display's end is taken as the window being closed, and told once.
static bool TellDisplayLost() {
  if (!HostWindow.DisplayLost || HostWindow.LossTold) return false;
  HostWindow.LossTold = true;
  std::fprintf(stderr, "viewer: the display was lost; the run ends as when the window is closed\n");
  WindowPressBreak();
  return true;
}

// A window destroyed from outside ends the run as closing it does: Break, once.
static void TellWindowGone() {
  if (!HostWindow.WindowGone || HostWindow.GoneTold) return;
  HostWindow.GoneTold = true;
  WindowPressBreak();
}

// A signal presses Break; the pointer hides; a due frame is shown; a screen the window could not
// look at while minimised is looked at now. True when Break was pressed.
static bool LookAfterWindow() {
  const bool signalled = BreakSignalTake();
  if (signalled) WindowPressBreak();
  if (TellDisplayLost() || HostWindow.DisplayLost) return true;
  TellWindowGone();
  if (HostWindow.WindowGone) return true;
  WatchBorders();
  const uint64_t now = ClockNowMs();
  if (!HostWindow.CursorHidden && now - HostWindow.LastMotionMs >= PointerHideMs) {
    Sdl.ShowCursor(SDL_DISABLE);
    HostWindow.CursorHidden = true;
  }
  if (HostWindow.SettleLeft > 0 && now >= HostWindow.SettleAtMs) {
    --HostWindow.SettleLeft;
    HostWindow.SettleGapMs *= 4;
    HostWindow.SettleAtMs = now + HostWindow.SettleGapMs;
    HostWindow.PresentDue = true;
  }
  if (HostWindow.NoticeUntilMs != 0 && now >= HostWindow.NoticeUntilMs) {
    HostWindow.NoticeUntilMs = 0;
    SetTitle(HostWindow.Title);
  }
  if (HostWindow.CheckDue) WindowCheckScreen();
  WindowPresentIfDue();
  return signalled;
}

// Every event SDL has, and every one Xlib has read: afterwards nothing waits in a queue, so a sleep
// on the connection wakes at the next one.
static int TakeEvents() {
  SDL_Event event;
  int taken = 0;
  for (; !HostWindow.DisplayLost && Sdl.PollEvent(&event); ++taken) HandleEvent(event);
  return taken;
}

void WindowPumpEvents() {
  TakeEvents();
  HostWindow.LastPumpMs = ClockNowMs();
  LookAfterWindow();
}

// How long a wait may sleep: until limitMs, a due frame, the pointer's hiding, a settling frame or
// the end of a notice.
static uint64_t SleepMs(uint64_t limitMs) {
  const uint64_t now = ClockNowMs();
  uint64_t timeout = limitMs;
  if (HostWindow.PresentDue) {
    const uint64_t due = HostWindow.LastPresentMs + HostWindow.FrameMs;
    timeout = std::min(timeout, due > now ? due - now : 0);
  }
  if (!HostWindow.CursorHidden) {
    const uint64_t due = HostWindow.LastMotionMs + PointerHideMs;
    timeout = std::min(timeout, due > now ? due - now : 0);
  }
  if (HostWindow.SettleLeft > 0)
    timeout = std::min(timeout, HostWindow.SettleAtMs > now ? HostWindow.SettleAtMs - now : 0);
  if (HostWindow.NoticeUntilMs != 0)
    timeout = std::min(timeout, HostWindow.NoticeUntilMs > now ? HostWindow.NoticeUntilMs - now : 0);
  return timeout;
}

// Sleeps on the X connection and the signal pipe together; on another video driver SDL waits, in
// steps short enough to see a signal soon; a lost display only lets the time pass.
static void Sleep(uint64_t ms) {
  const int timeout = ms > uint64_t(INT_MAX) ? -1 : int(ms);
  if (HostWindow.DisplayLost) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, SignalLookMs)));
  } else if (HostWindow.XFd >= 0) {
    pollfd fds[2] = {{HostWindow.XFd, POLLIN, 0}, {BreakSignalWakeFd(), POLLIN, 0}};
    poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
  } else {
    SDL_Event event;
    if (Sdl.WaitEventTimeout(&event, int(std::min(ms, SignalLookMs)))) HandleEvent(event);
  }
}

// Whatever came since the last look is taken first; only when nothing did does the wait sleep.
void WindowWaitEvents(uint64_t limitMs) {
  const bool pressed = LookAfterWindow();
  const bool taken = TakeEvents() > 0;
  const bool signalled = BreakSignalTake();
  if (signalled) WindowPressBreak();
  if (!pressed && !taken && !signalled) Sleep(SleepMs(limitMs));
  WindowPumpEvents();
}

// ---- Opening and closing ----

static void DesktopSize() {
  SDL_Rect usable;
  SDL_DisplayMode mode;
  if (Sdl.GetDesktopDisplayMode(0, &mode) == 0) {
    HostWindow.Usable = WindowRect{0, 0, mode.w, mode.h};
    if (mode.refresh_rate > 0) HostWindow.FrameMs = std::max<uint64_t>(1, 1000 / uint64_t(mode.refresh_rate));
  }
  if (Sdl.GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
    HostWindow.Usable = WindowRect{usable.x, usable.y, usable.w, usable.h};
}

// The box comes after the window is gone; SDL opens its own connection for it.
void WindowShowMessage(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '\r') plain += c;
  while (!plain.empty() && plain.back() == '\n') plain.pop_back();
  Sdl.ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "viewer", plain.c_str(), nullptr);
}

constexpr uint64_t UnmapPatienceMs = 50;

// SDL takes a full-screen window out of full screen before it destroys it, and on X that waits on
// the window manager for a tenth of a second or more. Unmapped first, the window is no longer
// shown to SDL, which then destroys it at once.
static void HideAtOnce() {
  if (!HostWindow.Fullscreen || !HostWindow.XDisplay || HostWindow.DisplayLost) return;
  WindowX11Unmap();
  const uint64_t end = ClockNowMs() + UnmapPatienceMs;
  while ((Sdl.GetWindowFlags(HostWindow.Window) & SDL_WINDOW_SHOWN) && ClockNowMs() < end) {
    SDL_Event event;
    if (!Sdl.PollEvent(&event)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A lost display is left alone: Xlib no longer talks to it, and SDL's records of it stay reachable
// until the process ends.
void WindowClose() {
  if (!HostWindow.DisplayLost) {
    if (HostWindow.Window) HideAtOnce();
    if (HostWindow.Texture) Sdl.DestroyTexture(HostWindow.Texture);
    if (HostWindow.Renderer) Sdl.DestroyRenderer(HostWindow.Renderer);
    if (HostWindow.Window) Sdl.DestroyWindow(HostWindow.Window);
    if (HostWindow.XDisplay) WindowX11Sync();
    Sdl.Quit();
  }
  HostWindow = HostWindowRecord{};
}

// Starts SDL's video on the display the environment names: X11 for DISPLAY, Wayland for
// WAYLAND_DISPLAY, or whatever SDL_VIDEODRIVER asks for by name. Without any of them SDL would
// fall back to drawing nowhere, so it is not loaded at all and the run stays headless.
static WindowOpenResult StartVideo(std::string& reason) {
  std::vector<const char*> drivers;
  const bool driverNamed = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (driverNamed) drivers.push_back(nullptr);
  if (!driverNamed && std::getenv("DISPLAY")) drivers.push_back("x11");
  if (!driverNamed && std::getenv("WAYLAND_DISPLAY")) drivers.push_back("wayland");
  if (drivers.empty()) return WindowOpenResult::NoDisplay;
  if (!SdlLoad(reason)) return WindowOpenResult::Failed;
  Sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");   // the host's own handlers press Break
  for (const char* driver : drivers) {
    if (driver) Sdl.SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (Sdl.Init(SDL_INIT_VIDEO) == 0) return WindowOpenResult::Opened;
    reason = Sdl.GetError();
    Sdl.Quit();
  }
  return WindowOpenResult::Failed;
}

// The window scales its pictures itself and only copies them. Where the video driver has a window
// surface of its own (X, offscreen), SDL's software drawing copies them without OpenGL, whose
// driver starts threads of its own in the process; elsewhere (Wayland) SDL's default renderer.
static SDL_Renderer* CreateRenderer() {
  const char* driver = Sdl.GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if (name != "x11" && name != "offscreen") return Sdl.CreateRenderer(HostWindow.Window, -1, 0);
  Sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return Sdl.CreateRenderer(HostWindow.Window, -1, SDL_RENDERER_SOFTWARE);
}

static void SetIcon() {
  const WindowIconImage& icon = WindowIcon64;
  // the bytes are R, G, B, A in memory, whatever the machine's byte order
  SDL_Surface* surface = Sdl.CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(icon.Rgba), icon.Width,
                                                            icon.Height, 32, icon.Width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  Sdl.SetWindowIcon(HostWindow.Window, surface);
  Sdl.FreeSurface(surface);
}

WindowOpenResult WindowOpen(const WindowOptions& options, std::string& reason) {
  const WindowOpenResult started = StartVideo(reason);
  if (started != WindowOpenResult::Opened) return started;
  HostWindow = HostWindowRecord{};
  HostWindow.Options = options;
  HostWindow.Fullscreen = options.Fullscreen;
  DesktopSize();
  // no frame before the first mode: the window is shown once it has one to show, at the size of
  // the power-on text screen (640 x 400)
  int width = 0, height = 0, x = 0, y = 0;
  WindowViewSize(640, 400, options.SquarePixels, HostWindow.ViewWidth, HostWindow.ViewHeight);
  const WindowRect& usable = HostWindow.Usable;
  WindowSizeFor(HostWindow.ViewWidth, HostWindow.ViewHeight, usable.W, usable.H, options.Scale, width, height);
  WindowPlace(usable.X + usable.W / 2, usable.Y + usable.H / 2, width, height, usable, WindowBorders{}, x, y);
  HostWindow.Window = Sdl.CreateWindow("viewer", x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  // no vertical sync: a frame shown at a status check must not hold the program up
  if (HostWindow.Window) HostWindow.Renderer = CreateRenderer();
  if (!HostWindow.Renderer) {
    reason = Sdl.GetError();
    WindowClose();
    return WindowOpenResult::Failed;
  }
  // under a window manager the frame is known before the window is shown, and the window sized for it
  if (WindowX11Attach()) WindowX11RequestFrame();
  QueryBorders();
  FitAround(usable.X + usable.W / 2, usable.Y + usable.H / 2);
  SetIcon();
  Sdl.StopTextInput();
  return WindowOpenResult::Opened;
}
