// The SDL window: opened hidden and shown at the first frame, sized for each mode until the user
// resizes it, a frame presented only when the picture, the window or its exposure changed (and
// at most once a refresh), the picture letterboxed at the monitor's shape, full screen on Alt+Enter.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/break_signals.h"
#include "host/sdl_library.h"
#include "host/window_state.h"
#include "pc/clock.h"
#include "pc/video/vga.h"

HostWindowRecord HostWindow;

constexpr uint64_t PointerHideMs = 1000;   // the pointer hides after this long without motion
constexpr uint64_t SignalLookMs = 50;      // a blocked wait looks at the signal flag this often
constexpr uint64_t NoticeMs = 2000;        // a notice stays in the title this long
// X may apply a resize only after SDL has reported it done, so a frame shown at once can land in
// the old size. After each resize of its own the window shows its frame again a few times.
constexpr uint64_t SettleFirstMs = 40;
constexpr int SettleFrames = 3;   // at 40, 160 and 640 ms after the resize

// ---- Title and size ----

static std::string TitleForMode() {
  const ModeInfo* mode = Vga.Mode;
  if (!mode) return "viewer";
  char title[96];
  if (mode->Kind == ModeKind::Text)
    std::snprintf(title, sizeof title, "viewer \u2014 text %d \u00d7 %d", mode->Columns, mode->Rows);
  else
    std::snprintf(title, sizeof title, "viewer \u2014 %d \u00d7 %d, %d colours", mode->Width, mode->Height,
                  mode->Kind == ModeKind::Planar ? 16 : 256);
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

static void QueryBorders() {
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

// Sizes the window for the mode on the usable desktop and keeps it there, around its centre.
static void FitWindow() {
  if (HostWindow.Fullscreen || HostWindow.UserSized) return;
  QueryBorders();
  const WindowRect& usable = HostWindow.Usable;
  const WindowBorders& b = HostWindow.Borders;
  const int areaWidth = usable.W - b.Left - b.Right, areaHeight = usable.H - b.Top - b.Bottom;
  int width = 0, height = 0;
  WindowSizeFor(HostWindow.ViewWidth, HostWindow.ViewHeight, areaWidth, areaHeight, HostWindow.Options.Scale, width,
                height);
  TellScaleCut(areaWidth, areaHeight);
  int centreX = usable.X + usable.W / 2, centreY = usable.Y + usable.H / 2;
  if (HostWindow.Shown) {
    int x = 0, y = 0, w = 0, h = 0;
    Sdl.GetWindowPosition(HostWindow.Window, &x, &y);
    Sdl.GetWindowSize(HostWindow.Window, &w, &h);
    centreX = x + w / 2;
    centreY = y + h / 2;
  }
  int x = 0, y = 0;
  WindowPlace(centreX, centreY, width, height, usable, b, x, y);
  HostWindow.AskedWidth = width;
  HostWindow.AskedHeight = height;
  Sdl.SetWindowSize(HostWindow.Window, width, height);
  Sdl.SetWindowPosition(HostWindow.Window, x, y);
  StartSettling();
}

// Full screen on the desktop's own mode. SDL asks the window manager for it; without one nobody
// acts on that, so the window first covers the display itself, without a frame. The windowed
// place and size come back when it ends.
static void EnterFullscreen() {
  WindowRect& saved = HostWindow.WindowedRect;
  Sdl.GetWindowPosition(HostWindow.Window, &saved.X, &saved.Y);
  Sdl.GetWindowSize(HostWindow.Window, &saved.W, &saved.H);
  SDL_Rect bounds;
  const int display = std::max(Sdl.GetWindowDisplayIndex(HostWindow.Window), 0);
  if (Sdl.GetDisplayBounds(display, &bounds) == 0) {
    Sdl.SetWindowBordered(HostWindow.Window, SDL_FALSE);
    Sdl.SetWindowPosition(HostWindow.Window, bounds.x, bounds.y);
    Sdl.SetWindowSize(HostWindow.Window, bounds.w, bounds.h);
  }
  Sdl.SetWindowFullscreen(HostWindow.Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

static void LeaveFullscreen() {
  const WindowRect& saved = HostWindow.WindowedRect;
  Sdl.SetWindowFullscreen(HostWindow.Window, 0);
  Sdl.SetWindowBordered(HostWindow.Window, SDL_TRUE);
  if (saved.W > 0 && saved.H > 0) {
    Sdl.SetWindowSize(HostWindow.Window, saved.W, saved.H);
    Sdl.SetWindowPosition(HostWindow.Window, saved.X, saved.Y);
  }
  FitWindow();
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

// A new mode: a texture of its size, the title, the window fitted and, the first time, shown.
static void StartMode() {
  if (HostWindow.Texture) Sdl.DestroyTexture(HostWindow.Texture);
  const ScreenImage& image = HostWindow.Image;
  HostWindow.Texture = Sdl.CreateTexture(HostWindow.Renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                         image.Width, image.Height);
  WindowViewSize(image.Width, image.Height, HostWindow.Options.SquarePixels, HostWindow.ViewWidth,
                 HostWindow.ViewHeight);
  const std::string title = TitleForMode();
  if (title != HostWindow.Title && HostWindow.NoticeUntilMs == 0) SetTitle(title);
  HostWindow.Title = title;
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
  HostWindow.SeenWaits = ClockWaitCount();
  HostWindow.LastCheckMs = ClockNowMs();
  HostWindow.CheckDue = Minimised();   // looked at again once the window is back
  if (HostWindow.CheckDue) return;
  ScreenImage& fresh = HostWindow.Fresh;
  RenderScreen(fresh);
  if (fresh.Width <= 0 || fresh.Height <= 0) return;
  const bool newMode =
      !HostWindow.Texture || fresh.Width != HostWindow.Image.Width || fresh.Height != HostWindow.Image.Height;
  if (!newMode && fresh.Rgb == HostWindow.Image.Rgb) return;
  std::swap(HostWindow.Image, fresh);
  if (newMode) StartMode();
  const ScreenImage& image = HostWindow.Image;
  if (HostWindow.Texture) Sdl.UpdateTexture(HostWindow.Texture, nullptr, image.Rgb.data(), image.Width * 3);
  HostWindow.PresentDue = true;
}

// The frame into the renderer, not yet shown.
static void DrawFrame() {
  SDL_Renderer* renderer = HostWindow.Renderer;
  Sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
  Sdl.RenderClear(renderer);
  int outputWidth = 0, outputHeight = 0;
  if (HostWindow.Texture && Sdl.GetRendererOutputSize(renderer, &outputWidth, &outputHeight) == 0) {
    const WindowRect r = WindowContentRect(HostWindow.ViewWidth, HostWindow.ViewHeight, outputWidth, outputHeight,
                                           HostWindow.Fullscreen);
    // enlarged: sharp pixels; made smaller than the mode: smoothed, so thin lines do not vanish
    const bool enlarged = r.W >= HostWindow.Image.Width && r.H >= HostWindow.Image.Height;
    Sdl.SetTextureScaleMode(HostWindow.Texture, enlarged ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const SDL_Rect target{r.X, r.Y, r.W, r.H};
    Sdl.RenderCopy(renderer, HostWindow.Texture, nullptr, &target);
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

void WindowShowNotice(const std::string& text) {
  SetTitle(text);
  HostWindow.NoticeUntilMs = ClockNowMs() + NoticeMs;
}

void WindowPresentIfDue() {
  if (!HostWindow.PresentDue || !HostWindow.Shown || Minimised()) return;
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

// A signal presses Break; the pointer hides; a due frame is shown; a screen the window could not
// look at while minimised is looked at now.
static void LookAfterWindow() {
  if (BreakSignalTake()) WindowPressBreak();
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
}

void WindowPumpEvents() {
  SDL_Event event;
  while (Sdl.PollEvent(&event)) HandleEvent(event);
  HostWindow.LastPumpMs = ClockNowMs();
  LookAfterWindow();
}

void WindowWaitEvents(uint64_t limitMs) {
  const uint64_t now = ClockNowMs();
  uint64_t timeout = std::min(limitMs, SignalLookMs);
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
  SDL_Event event;
  if (Sdl.WaitEventTimeout(&event, int(timeout))) HandleEvent(event);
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

void WindowClose() {
  if (HostWindow.Texture) Sdl.DestroyTexture(HostWindow.Texture);
  if (HostWindow.Renderer) Sdl.DestroyRenderer(HostWindow.Renderer);
  if (HostWindow.Window) Sdl.DestroyWindow(HostWindow.Window);
  HostWindow = HostWindowRecord{};
  Sdl.Quit();
}

// Starts SDL's video on the display the environment names: X11 for DISPLAY, Wayland for
// WAYLAND_DISPLAY, or whatever SDL_VIDEODRIVER asks for by name. Without any of them SDL would
// fall back to drawing nowhere, so it is not loaded at all and the run stays headless.
static int StartVideo(std::string& reason) {
  std::vector<const char*> drivers;
  const bool driverNamed = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (driverNamed) drivers.push_back(nullptr);
  if (!driverNamed && std::getenv("DISPLAY")) drivers.push_back("x11");
  if (!driverNamed && std::getenv("WAYLAND_DISPLAY")) drivers.push_back("wayland");
  if (drivers.empty()) return WindowNoDisplay;
  if (SdlLoad(reason) != SdlLoaded) return WindowFailed;
  Sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");   // the host's own handlers press Break
  for (const char* driver : drivers) {
    if (driver) Sdl.SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (Sdl.Init(SDL_INIT_VIDEO) == 0) return WindowOpened;
    reason = Sdl.GetError();
    Sdl.Quit();
  }
  return WindowFailed;
}

int WindowOpen(const WindowOptions& options, std::string& reason) {
  const int started = StartVideo(reason);
  if (started != WindowOpened) return started;
  HostWindow = HostWindowRecord{};
  HostWindow.Options = options;
  HostWindow.Fullscreen = options.Fullscreen;
  DesktopSize();
  // no frame before the first mode: the window is shown once it has one to show, at the size of
  // the power-on text screen (640 x 400)
  int viewWidth = 0, viewHeight = 0, width = 0, height = 0, x = 0, y = 0;
  WindowViewSize(640, 400, options.SquarePixels, viewWidth, viewHeight);
  const WindowRect& usable = HostWindow.Usable;
  WindowSizeFor(viewWidth, viewHeight, usable.W, usable.H, options.Scale, width, height);
  WindowPlace(usable.X + usable.W / 2, usable.Y + usable.H / 2, width, height, usable, WindowBorders{}, x, y);
  HostWindow.Window = Sdl.CreateWindow("viewer", x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  HostWindow.AskedWidth = width;
  HostWindow.AskedHeight = height;
  // no vertical sync: a frame shown at a status check must not hold the program up
  if (HostWindow.Window) HostWindow.Renderer = Sdl.CreateRenderer(HostWindow.Window, -1, 0);
  if (!HostWindow.Renderer) {
    reason = Sdl.GetError();
    WindowClose();
    return WindowFailed;
  }
  Sdl.StopTextInput();
  return WindowOpened;
}
