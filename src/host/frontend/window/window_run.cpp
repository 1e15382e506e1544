// The window front end's hooks over the live core (live_front.h). Script keys go first, through the
// headless front end's own hooks (which also take the snapshots and write the trace); once the
// script is used up, keys come from the keyboard. Events are looked at every few milliseconds wherever the program is,
// so a Break (closing the window, Ctrl-Break, Ctrl-C, a signal) reaches it at once.
#include <unistd.h>

#include "host/frontend/headless/headless.h"
#include "host/frontend/live/live_front.h"
#include "host/frontend/live/window_keys.h"
#include "host/frontend/window/sdl_library.h"
#include "host/frontend/window/window_legend.h"
#include "host/frontend/window/window_state.h"
#include "host/output/gif/gif_record.h"
#include "pc/clock.h"
#include "pc/keyboard.h"

constexpr uint64_t EventLookMs = 10;   // while the program runs, events are taken this often
constexpr uint64_t Forever = ~uint64_t(0);

static bool ScriptActive() { return Headless.KeyInBuffer || Headless.NextKey < Headless.Script.size(); }

void WindowPressBreak() { LivePressBreak(); }

static bool IsFullscreenToggle(const SDL_Keysym& keysym) {
  return (keysym.mod & KMOD_ALT) && (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER);
}

// A key typed on the keyboard: ignored while the script still has keys, so the script runs as
// written. Ctrl-Break, like closing the window, is always pressed; Alt+Enter, PrtSc and the
// legend's keys stay with the window.
void WindowKeyDown(const SDL_Keysym& keysym) {
  if (IsFullscreenToggle(keysym)) {
    WindowToggleFullscreen();
    return;
  }
  if (WindowCaptureKey(keysym)) return;
  // the legend: shown by a key the program has no use for, taken away by the next key, which
  // does its own work unless it is such a key too
  const bool legendKey = WindowLegendKey(keysym);
  const bool wasShown = HostWindow.LegendShown;
  WindowSetLegend(legendKey && !wasShown);
  if (legendKey) return;
  int32_t keycode = keysym.sym != SDLK_UNKNOWN ? keysym.sym : Sdl.GetKeyFromScancode(keysym.scancode);
  ScriptKey key;
  if (WindowKeyFor(keycode, keysym.mod, key)) LiveKeyTyped(key, ScriptActive());
}

static double NowMs() { return double(ClockNowMs()); }

// A look at the screen while the program runs (at most once per look gap, and never more often
// than a refresh).
static void LookAtScreen() {
  LiveLookAtScreen(NowMs(), double(HostWindow.FrameMs), NowMs, [] {
    WindowCheckScreen();
    WindowPresentIfDue();
  });
}

// The program looks at the keyboard: events every few milliseconds, the screen once a look gap,
// so the checks inside a decode cost next to nothing; then the script's own check.
static void OnStatusCheck(void*) {
  if (ClockNowMs() - HostWindow.LastPumpMs >= EventLookMs) WindowPumpEvents();
  LookAtScreen();
  GifRecordLook(false);
  if (ScriptActive()) LiveFront.Inner.StatusCheck(nullptr);
}

// A real-time wait (a slide-show delay): asleep until its end or an event. The screen cannot
// change during the wait, so it is looked at once, at its start; then only events are taken.
static void OnIdle(void*, uint64_t untilMs) {
  if (LiveWaitedSinceLook()) WindowCheckScreen();
  GifRecordLook(false);
  const uint64_t now = ClockNowMs();
  WindowWaitEvents(untilMs > now ? untilMs - now : 0);
}

// A timed script key the program blocks for arrives at its time on the real clock.
static void WaitForScriptKey() {
  if (Headless.KeyInBuffer || Headless.NextKey >= Headless.Script.size()) return;
  const ScriptKey& key = Headless.Script[Headless.NextKey];
  if (key.Timing != KeyTiming::AfterMs) return;
  for (uint64_t now = ClockNowMs(); now < Headless.LastReadMs + key.Amount && !LiveFront.BreakPressed;
       now = ClockNowMs())
    WindowWaitEvents(Headless.LastReadMs + key.Amount - now);
}

// A blocking read with an empty buffer: the script's next key, or a numbered snapshot and then
// the keyboard until a key or Break comes. The program cannot draw meanwhile, so the screen is
// looked at once and the wait sleeps until an event comes.
static void OnNeedKey(void*) {
  LiveFront.BreakPressed = false;
  WindowCheckScreen();
  GifRecordLook(true);
  WindowPumpEvents();
  if (ScriptActive()) {
    WaitForScriptKey();
    if (!LiveFront.BreakPressed) LiveFront.Inner.NeedKey(nullptr);
    return;
  }
  HeadlessSnapshot(SnapshotName(++Headless.Snapshots));
  while (!KeyboardHasKey() && !LiveFront.BreakPressed) WindowWaitEvents(Forever);
}

// Kept for the message box as well as written out.
static void OnErrorOutput(void*, const char* text, size_t length) {
  HostWindow.ErrorText.append(text, length);
  LiveFront.Inner.ErrorOutput(nullptr, text, length);
}

int RunWindow(const PcConfig& config, const std::function<void()>& body, bool& flushed) {
  PcConfig windowed = config;
  windowed.Clock = ClockKind::Real;
  LiveFrontReset();
  Headless.IdleBreak = false;
  FrontEnd front = LiveFrontEnd(OnStatusCheck, OnNeedKey, OnIdle);
  front.ErrorOutput = OnErrorOutput;
  int code = RunOnPc(windowed, front, body, flushed);
  // a run started from the desktop has no terminal: what it says on standard error is shown
  const std::string message = HostWindow.ErrorText;
  const bool box = HostWindow.Options.MessageBox && !HostWindow.DisplayLost && !isatty(2);
  WindowClose();
  if (box && !message.empty()) WindowShowMessage(message);
  return code;
}
