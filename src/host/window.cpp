// Window front end. Script keys go first, through the headless front end's own hooks (which also
// take the snapshots and write the trace); once the script is used up, keys come from SDL events.
#include "host/window.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/headless.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/screen.h"

// ---- SDL key codes to console keys ----

// Keys with a name in the key script; the Ctrl name is what Ctrl with the key gives (none: the
// console delivers nothing, as the BIOS's plain read drops those extended codes).
struct NamedSdlKey {
  int32_t Keycode;
  const char* Name;
  const char* CtrlName;
};

static const NamedSdlKey NamedSdlKeys[] = {
    {SDLK_SPACE, "Space", nullptr},      {SDLK_RETURN, "Enter", nullptr},
    {SDLK_KP_ENTER, "Enter", nullptr},   {SDLK_ESCAPE, "Esc", nullptr},
    {SDLK_BACKSPACE, "Backspace", nullptr}, {SDLK_TAB, "Tab", nullptr},
    {SDLK_UP, "Up", nullptr},            {SDLK_DOWN, "Down", nullptr},
    {SDLK_LEFT, "Left", nullptr},        {SDLK_RIGHT, "Right", nullptr},
    {SDLK_HOME, "Home", "Ctrl-Home"},    {SDLK_END, "End", "Ctrl-End"},
    {SDLK_PAGEUP, "PgUp", "Ctrl-PgUp"},  {SDLK_PAGEDOWN, "PgDn", "Ctrl-PgDn"},
    {SDLK_INSERT, "Ins", nullptr},       {SDLK_DELETE, "Del", nullptr},
    {SDLK_F1, "F1", nullptr},            {SDLK_F2, "F2", nullptr},
    {SDLK_F3, "F3", nullptr},            {SDLK_F4, "F4", nullptr},
    {SDLK_F5, "F5", nullptr},            {SDLK_F6, "F6", nullptr},
    {SDLK_F7, "F7", nullptr},            {SDLK_F8, "F8", nullptr},
    {SDLK_F9, "F9", nullptr},            {SDLK_F10, "F10", nullptr},
    {SDLK_F11, "F11", nullptr},          {SDLK_F12, "F12", nullptr},
};

// The keypad: a character with Num Lock on, a cursor key with it off.
struct KeypadKey {
  int32_t Keycode;
  char Character;
  const char* Name;       // with Num Lock off; null: nothing (the middle key)
  const char* CtrlName;
};

static const KeypadKey KeypadKeys[] = {
    {SDLK_KP_0, '0', "Ins", nullptr},     {SDLK_KP_1, '1', "End", "Ctrl-End"},
    {SDLK_KP_2, '2', "Down", nullptr},    {SDLK_KP_3, '3', "PgDn", "Ctrl-PgDn"},
    {SDLK_KP_4, '4', "Left", nullptr},    {SDLK_KP_5, '5', nullptr, nullptr},
    {SDLK_KP_6, '6', "Right", nullptr},   {SDLK_KP_7, '7', "Home", "Ctrl-Home"},
    {SDLK_KP_8, '8', "Up", nullptr},      {SDLK_KP_9, '9', "PgUp", "Ctrl-PgUp"},
    {SDLK_KP_PERIOD, '.', "Del", nullptr},
};

// Keypad operators give their character whatever Num Lock says.
static const struct {
  int32_t Keycode;
  char Character;
} KeypadOperators[] = {
    {SDLK_KP_PLUS, '+'}, {SDLK_KP_MINUS, '-'}, {SDLK_KP_MULTIPLY, '*'}, {SDLK_KP_DIVIDE, '/'},
};

// The US layout's shifted characters of the keys that are not letters.
static const char UsPlain[] = "1234567890-=[];'`\\,./";
static const char UsShifted[] = "!@#$%^&*()_+{}:\"~|<>?";

// A key by its key-script token, so that codes and trace names match the script's exactly.
static bool ScriptKeyNamed(const std::string& token, ScriptKey& key) {
  std::vector<ScriptKey> keys;
  std::string error;
  if (ParseKeyScript(token, keys, error) != KeyScriptOk || keys.size() != 1) return false;
  key = keys[0];
  return true;
}

static int Named(const char* name, ScriptKey& key) {
  return name && ScriptKeyNamed(name, key) ? WindowKeyPress : WindowKeyNone;
}

static char ShiftedCharacter(char c) {
  if (std::islower(static_cast<unsigned char>(c))) return char(std::toupper(static_cast<unsigned char>(c)));
  const char* at = std::strchr(UsPlain, c);
  return at ? UsShifted[at - UsPlain] : c;
}

// Ctrl with a letter gives its control code (Ctrl-D 04h) and the letter's scan code.
static int ControlLetter(char letter, ScriptKey& key) {
  if (!ScriptKeyNamed(std::string(1, letter), key)) return WindowKeyNone;
  if (letter == 'd') return Named("Ctrl-D", key);
  key.Character = uint8_t(letter - 'a' + 1);
  key.Name = std::string("Ctrl-") + char(std::toupper(static_cast<unsigned char>(letter)));
  return WindowKeyPress;
}

static int PrintableKey(int32_t keycode, uint16_t modifiers, ScriptKey& key) {
  const bool ctrl = modifiers & KMOD_CTRL;
  char c = char(keycode);
  if (ctrl) return std::islower(static_cast<unsigned char>(c)) ? ControlLetter(c, key) : WindowKeyNone;
  bool shift = modifiers & KMOD_SHIFT;
  if ((modifiers & KMOD_CAPS) && std::isalpha(static_cast<unsigned char>(c))) shift = !shift;
  if (shift) c = ShiftedCharacter(c);
  return ScriptKeyNamed(std::string(1, c), key) ? WindowKeyPress : WindowKeyNone;
}

static int KeypadKeyFor(const KeypadKey& pad, uint16_t modifiers, ScriptKey& key) {
  if (modifiers & KMOD_CTRL) return Named(pad.CtrlName, key);
  if (modifiers & KMOD_NUM) return ScriptKeyNamed(std::string(1, pad.Character), key) ? WindowKeyPress : WindowKeyNone;
  return Named(pad.Name, key);
}

static bool IsBreakKey(int32_t keycode, uint16_t modifiers) {
  return (modifiers & KMOD_CTRL) && (keycode == SDLK_PAUSE || keycode == SDLK_c);
}

int WindowKeyFor(int32_t keycode, uint16_t modifiers, ScriptKey& key) {
  key = ScriptKey{};
  if (IsBreakKey(keycode, modifiers)) return Named("Break", key);
  if (modifiers & (KMOD_ALT | KMOD_GUI | KMOD_MODE)) return WindowKeyNone;   // left to the desktop
  const bool ctrl = modifiers & KMOD_CTRL;
  for (const NamedSdlKey& named : NamedSdlKeys)
    if (named.Keycode == keycode) return Named(ctrl ? named.CtrlName : named.Name, key);
  for (const KeypadKey& pad : KeypadKeys)
    if (pad.Keycode == keycode) return KeypadKeyFor(pad, modifiers, key);
  for (const auto& op : KeypadOperators)
    if (op.Keycode == keycode && !ctrl) return Named(std::string(1, op.Character).c_str(), key);
  if (keycode > 0x20 && keycode < 0x7F) return PrintableKey(keycode, modifiers, key);
  return WindowKeyNone;
}

// ---- Window size ----

void WindowViewSize(int imageWidth, int imageHeight, int& viewWidth, int& viewHeight) {
  const int factor = imageWidth > 0 && imageWidth < 640 ? 2 : 1;
  viewWidth = imageWidth * factor;
  viewHeight = imageHeight * factor;
}

int WindowScaleFor(int viewWidth, int viewHeight, int desktopWidth, int desktopHeight, int requested) {
  if (requested > 0) return requested;
  if (viewWidth <= 0 || viewHeight <= 0) return 1;
  int scale = std::min(desktopWidth / viewWidth, desktopHeight / viewHeight);
  return scale < 1 ? 1 : scale;
}

// ---- The window ----

constexpr uint64_t FrameMs = 16;   // at most about 60 frames a second
// While the program runs, frames take at most a fifth of its time: after a frame that took F ms
// the next waits at least 4 F ms.
constexpr uint64_t FrameCostFactor = 4;

struct HostWindowRecord {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  int Scale = 0;                 // 0: fit the desktop
  bool Fullscreen = false;
  int DesktopWidth = 640;
  int DesktopHeight = 480;
  ScreenImage Image;             // the screen last rendered; the texture holds it
  uint64_t LastFrameMs = 0;
  uint64_t FrameGapMs = FrameMs;  // from one frame at a status check to the next
  bool BreakPressed = false;     // during the current wait
  std::deque<ScriptKey> Typed;   // keyboard keys in the buffer, for their trace names
  bool SecondByteDue = false;    // an extended keyboard key gave 00h; its scan code comes next
  FrontEnd Inner;                // the headless hooks, for script keys, snapshots and the trace
};
static HostWindowRecord HostWindow;

static bool ScriptActive() {
  return Headless.KeyInBuffer || Headless.NextKey < Headless.Script.size();
}

static void TraceLine(const char* line) { HostWindow.Inner.Trace(nullptr, line); }

static void PressBreak() {
  TraceLine("key Break");
  KeyboardPressBreak();
  HostWindow.BreakPressed = true;
}

// A key typed on the keyboard: ignored while the script still has keys, so the script runs as
// written. Ctrl-Break, like closing the window, is always pressed.
static void KeyDown(const SDL_Keysym& keysym) {
  int32_t keycode = keysym.sym != SDLK_UNKNOWN ? keysym.sym : SDL_GetKeyFromScancode(keysym.scancode);
  ScriptKey key;
  if (WindowKeyFor(keycode, keysym.mod, key) != WindowKeyPress) return;
  if (key.IsBreak) {
    PressBreak();
    return;
  }
  if (ScriptActive()) return;
  KeyboardPush(key.Character, key.Scan);
  HostWindow.Typed.push_back(key);
}

static void HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) PressBreak();
  if (event.type == SDL_KEYDOWN) KeyDown(event.key.keysym);
}

static void PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

// A new mode: a texture of its size, and the window fitted to it unless it fills the desktop.
static void FitToMode(int width, int height) {
  if (HostWindow.Texture) SDL_DestroyTexture(HostWindow.Texture);
  HostWindow.Texture = SDL_CreateTexture(HostWindow.Renderer, SDL_PIXELFORMAT_RGB24,
                                         SDL_TEXTUREACCESS_STREAMING, width, height);
  int viewWidth = 0, viewHeight = 0;
  WindowViewSize(width, height, viewWidth, viewHeight);
  SDL_RenderSetLogicalSize(HostWindow.Renderer, viewWidth, viewHeight);
  if (HostWindow.Fullscreen) return;
  int scale = WindowScaleFor(viewWidth, viewHeight, HostWindow.DesktopWidth, HostWindow.DesktopHeight,
                             HostWindow.Scale);
  SDL_SetWindowSize(HostWindow.Window, viewWidth * scale, viewHeight * scale);
  SDL_SetWindowPosition(HostWindow.Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Renders the PC's screen into the texture.
static void RenderFrame() {
  const int oldWidth = HostWindow.Image.Width, oldHeight = HostWindow.Image.Height;
  RenderScreen(HostWindow.Image);
  const ScreenImage& image = HostWindow.Image;
  if (image.Width <= 0 || image.Height <= 0) return;
  if (!HostWindow.Texture || image.Width != oldWidth || image.Height != oldHeight)
    FitToMode(image.Width, image.Height);
  if (HostWindow.Texture) SDL_UpdateTexture(HostWindow.Texture, nullptr, image.Rgb.data(), image.Width * 3);
}

static void ShowFrame() {
  SDL_SetRenderDrawColor(HostWindow.Renderer, 0, 0, 0, 255);
  SDL_RenderClear(HostWindow.Renderer);
  if (HostWindow.Texture) SDL_RenderCopy(HostWindow.Renderer, HostWindow.Texture, nullptr, nullptr);
  SDL_RenderPresent(HostWindow.Renderer);
  HostWindow.LastFrameMs = ClockNowMs();
}

static bool FrameDue() { return ClockNowMs() - HostWindow.LastFrameMs >= FrameMs; }
static bool RunningFrameDue() { return ClockNowMs() - HostWindow.LastFrameMs >= HostWindow.FrameGapMs; }

// While the program is blocked its screen cannot change: wait up to a frame for events, then
// show the rendered screen again (after an expose or a resize too).
static void WaitFrame() {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, int(FrameMs))) {
    HandleEvent(event);
    PumpEvents();
  }
  if (FrameDue()) ShowFrame();
}

// The program looks at the keyboard: events and a fresh frame at most once a frame gap, so the
// checks inside a decode cost next to nothing; then the script's own check.
static void OnStatusCheck(void*) {
  if (RunningFrameDue()) {
    const uint64_t start = ClockNowMs();
    PumpEvents();
    RenderFrame();
    ShowFrame();
    HostWindow.FrameGapMs = std::max(FrameMs, (HostWindow.LastFrameMs - start) * FrameCostFactor);
  }
  if (ScriptActive()) HostWindow.Inner.StatusCheck(nullptr);
}

// A real-time wait (a slide-show slice): events and frames as while the program looks at the keyboard.
static void OnIdle(void*) {
  if (!RunningFrameDue()) return;
  PumpEvents();
  RenderFrame();
  ShowFrame();
}

// A timed script key the program blocks for arrives at its time on the real clock.
static void WaitForScriptKey() {
  if (Headless.KeyInBuffer || Headless.NextKey >= Headless.Script.size()) return;
  const ScriptKey& key = Headless.Script[Headless.NextKey];
  if (key.Timing != KeyTiming::AfterMs) return;
  while (ClockNowMs() < Headless.LastReadMs + key.Amount && !HostWindow.BreakPressed) WaitFrame();
}

// A blocking read with an empty buffer: the script's next key, or a numbered snapshot and then
// the keyboard until a key or Break comes.
static void OnNeedKey(void*) {
  HostWindow.BreakPressed = false;
  PumpEvents();
  RenderFrame();
  ShowFrame();
  if (ScriptActive()) {
    WaitForScriptKey();
    if (!HostWindow.BreakPressed) HostWindow.Inner.NeedKey(nullptr);
    return;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%04d", ++Headless.Snapshots);
  HeadlessSnapshot(name);
  while (!KeyboardHasKey() && !HostWindow.BreakPressed) WaitFrame();
}

// Script keys are traced by the headless hooks; a keyboard key is named at its first byte.
static void OnKeyTaken(void*, uint8_t byte) {
  if (Headless.KeyInBuffer) {
    HostWindow.Inner.KeyTaken(nullptr, byte);
    return;
  }
  if (HostWindow.SecondByteDue) {
    HostWindow.SecondByteDue = false;
    return;
  }
  if (HostWindow.Typed.empty()) return;
  const ScriptKey key = HostWindow.Typed.front();
  HostWindow.Typed.pop_front();
  TraceLine(("key " + key.Name).c_str());
  HostWindow.SecondByteDue = key.Character == 0;
}

static void OnTrace(void*, const char* line) { TraceLine(line); }

static void OnErrorOutput(void*, const char* text, size_t length) {
  HostWindow.Inner.ErrorOutput(nullptr, text, length);
}

static void DesktopSize() {
  SDL_Rect usable;
  SDL_DisplayMode mode;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    HostWindow.DesktopWidth = usable.w;
    HostWindow.DesktopHeight = usable.h;
  } else if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    HostWindow.DesktopWidth = mode.w;
    HostWindow.DesktopHeight = mode.h;
  }
}

static void CloseWindow() {
  if (HostWindow.Texture) SDL_DestroyTexture(HostWindow.Texture);
  if (HostWindow.Renderer) SDL_DestroyRenderer(HostWindow.Renderer);
  if (HostWindow.Window) SDL_DestroyWindow(HostWindow.Window);
  HostWindow = HostWindowRecord{};
  SDL_Quit();
}

// Starts SDL's video on the display the environment names: X11 for DISPLAY, Wayland for
// WAYLAND_DISPLAY, or whatever SDL_VIDEODRIVER asks for by name. Without that SDL would fall back
// to drawing nowhere, and without any of them SDL is not started, so such runs stay headless.
static bool StartVideo() {
  if (std::getenv("SDL_VIDEODRIVER")) return SDL_Init(SDL_INIT_VIDEO) == 0;
  const struct {
    const char* Variable;
    const char* Driver;
  } displays[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
  for (const auto& display : displays) {
    if (!std::getenv(display.Variable)) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, display.Driver);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    SDL_Quit();
  }
  return false;
}

bool WindowOpen(int scale, bool fullscreen) {
  if (!StartVideo()) return false;
  HostWindow = HostWindowRecord{};
  HostWindow.Scale = scale;
  HostWindow.Fullscreen = fullscreen;
  DesktopSize();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const int start = WindowScaleFor(640, 400, HostWindow.DesktopWidth, HostWindow.DesktopHeight, scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  HostWindow.Window = SDL_CreateWindow("viewer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       640 * start, 400 * start, flags);
  // No vertical sync: a frame shown at a status check must not hold the program up.
  if (HostWindow.Window) HostWindow.Renderer = SDL_CreateRenderer(HostWindow.Window, -1, 0);
  if (!HostWindow.Renderer) {
    CloseWindow();
    return false;
  }
  SDL_StopTextInput();
  return true;
}

int RunWindow(const PcConfig& config, const std::function<void()>& body, bool& flushed) {
  PcConfig windowed = config;
  windowed.Clock = ClockKind::Real;
  HostWindow.Inner = HeadlessFrontEnd();
  FrontEnd front = HostWindow.Inner;
  front.StatusCheck = OnStatusCheck;
  front.NeedKey = OnNeedKey;
  front.Idle = OnIdle;
  front.KeyTaken = OnKeyTaken;
  front.Trace = OnTrace;
  front.ErrorOutput = OnErrorOutput;
  int code = RunOnPc(windowed, front, body, flushed);
  CloseWindow();
  return code;
}
