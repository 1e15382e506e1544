// The browser front end's hooks over the live core (live_front.h). With a key script the run is the headless one
// (virtual clock, the script's keys, the same snapshots count and trace); without one, keys come from the page. The
// page gets its thread back at every blocking wait and, while the program computes, once a frame; the canvas is drawn
// only when the screen changed.
#include "host/frontend/web/web_front.h"

#include <emscripten.h>
#include <algorithm>
#include <cstring>

#include "host/frontend/headless/headless.h"
#include "host/frontend/live/live_front.h"
#include "host/frontend/live/live_shown.h"
#include "host/frontend/web/web_screen.h"
#include "host/options/host_options.h"
#include "host/options/key_help.h"
#include "pc/clock.h"
#include "pc/keyboard.h"

WebRecord Web;

constexpr double YieldGapMs = 16;   // while the program computes, the page runs this often

void WebReset() {
  Web = WebRecord{};
  LiveFrontReset();
}

// ---- The page's side ----

EM_JS(void, PageShow, (const uint8_t* rgb, int width, int height), { Module.viewerShow(rgb, width, height); });
EM_JS(void, PageTrace, (const char* line), { Module.viewerTrace(UTF8ToString(line)); });
EM_JS(void, PageError, (const char* text, int length), { Module.viewerError(UTF8ToString(text, length)); });
EM_JS(void, PageScreens, (int count), { Module.viewerScreens(count); });
// The text screen's cells (characters and colours), or a graphics mode when columns is 0.
EM_JS(void, PageText, (const char* characters, const uint8_t* colours, int columns, int rows),
      { Module.viewerText(characters, colours, columns, rows); });
// What the screen shows in words: the host's name of the file it shows and the prompt line.
EM_JS(void, PageShown, (const char* name, const char* prompt),
      { Module.viewerShown(UTF8ToString(name), UTF8ToString(prompt)); });
// Resolves once the page has a key for the program (at once when one is already waiting).
EM_ASYNC_JS(void, PageWaitForKey, (), { await Module.viewerKeyWaited(); });
// Lets the browser run its tasks (events, drawing) and comes straight back.
EM_ASYNC_JS(void, PageYield, (), { await Module.viewerYield(); });

// New trace lines, standard error and the screen count go to the page.
static void SendOutputs() {
  for (; Web.TraceSent < Web.TraceLines.size(); ++Web.TraceSent) PageTrace(Web.TraceLines[Web.TraceSent].c_str());
  if (Web.ErrorSent < Web.ErrorText.size())
    PageError(Web.ErrorText.data() + Web.ErrorSent, int(Web.ErrorText.size() - Web.ErrorSent));
  Web.ErrorSent = Web.ErrorText.size();
  PageScreens(Headless.Snapshots);
}

// Renders the PC's screen and draws it on the canvas when it changed.
static void CheckScreen() {
  if (!LiveScreenMayHaveChanged()) return;
  RenderScreen(Web.Fresh);
  if (Web.Fresh.Width <= 0 || Web.Fresh.Height <= 0) return;
  // another file may show the same pixels
  if (LiveLookAtShown()) PageShown(LiveShown.Name.c_str(), LiveShown.Prompt.c_str());
  if (Web.Fresh.Width == Web.Image.Width && Web.Fresh.Height == Web.Image.Height && Web.Fresh.Rgb == Web.Image.Rgb)
    return;
  std::swap(Web.Image, Web.Fresh);
  PageShow(Web.Image.Rgb.data(), Web.Image.Width, Web.Image.Height);
  TextCells cells;
  if (ReadTextCells(cells)) PageText(cells.Characters.data(), cells.Colours.data(), cells.Columns, cells.Rows);
  else PageText(nullptr, nullptr, 0, 0);
}

// ---- Keys ----

// The page's keys go to the PC: Break at once, the others only when no key script runs, so a
// script's run is the headless one.
static void TakePageKeys() {
  while (!Web.Pending.empty()) {
    const ScriptKey key = Web.Pending.front();
    Web.Pending.pop_front();
    LiveKeyTyped(key, Web.Scripted);
  }
}

bool WebKeyDown(const char* code, int modifiers, bool anyKey) {
  ScriptKey key;
  if (!WebKeyFor(code, modifiers, key) || !KeyTablesTake(key, anyKey)) return false;
  Web.Pending.push_back(key);
  return true;
}

bool WebPress(const char* name) {
  std::vector<ScriptKey> keys;
  std::string error;
  if (ParseKeyScript(name, keys, error) != KeyScriptResult::Ok || keys.size() != 1) return false;
  Web.Pending.push_back(keys[0]);
  return true;
}

// ---- The PC's hooks ----

// The page runs once a frame while the program computes; the screen is looked at then.
static void GiveThreadBack() {
  const double now = emscripten_get_now();
  if (now - Web.LastYieldMs < YieldGapMs) return;
  LiveLookAtScreen(now, YieldGapMs, emscripten_get_now, CheckScreen);
  SendOutputs();
  PageYield();
  Web.LastYieldMs = emscripten_get_now();
  TakePageKeys();
}

static void OnStatusCheck(void*) {
  GiveThreadBack();
  LiveFront.Inner.StatusCheck(nullptr);
}

// clang-format off
EM_ASYNC_JS(void, SleepInPage, (double ms), {
  await (Module.clockSleep ? Module.clockSleep(ms) : new Promise(function(resolve) { setTimeout(resolve, ms); }));
});
// clang-format on

// A real-time wait: the screen cannot change during it, so it is looked at once; then the page
// gets its thread back until the wait's end, or until it has a key or a Break for the program
// (it ends the sleep early), so a long slide-show delay costs nothing.
static void OnIdle(void*, uint64_t endMs) {
  if (LiveWaitedSinceLook()) CheckScreen();
  SendOutputs();
  TakePageKeys();
  const uint64_t now = ClockNowMs();
  if (now < endMs) SleepInPage(double(endMs - now));
  TakePageKeys();
}

// A blocking read: the script's next key (or its Break once it is used up), or the screen counted
// and shown and the page waited on until it gives a key or Break.
static void OnNeedKey(void*) {
  LiveFront.BreakPressed = false;
  TakePageKeys();
  if (Web.Scripted || LiveFront.BreakPressed) {
    if (!LiveFront.BreakPressed) LiveFront.Inner.NeedKey(nullptr);
    GiveThreadBack();
    return;
  }
  ++Headless.Snapshots;
  CheckScreen();
  SendOutputs();
  while (!KeyboardHasKey() && !LiveFront.BreakPressed) {
    PageWaitForKey();
    TakePageKeys();
  }
  Web.LastYieldMs = emscripten_get_now();
}

static int RunProgram(PcConfig config, void (*program)(int, char**)) {
  std::vector<std::string> args = {"VIEWER"};
  args.insert(args.end(), HostSettings.ProgramArgs.begin(), HostSettings.ProgramArgs.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const FrontEnd front = LiveFrontEnd(OnStatusCheck, OnNeedKey, OnIdle);
  config.Clock = Web.Scripted ? ClockKind::Virtual : ClockKind::Real;
  bool flushed = true;
  return RunOnPc(
      config, front, [&] { program(int(args.size()), argv.data()); }, flushed);
}

// Whether the host options give a key script (even an empty one).
static bool GivesKeyScript(int argc, char** argv) {
  for (int i = 1; i < argc && std::strncmp(argv[i], "--", 2) == 0 && argv[i][2]; ++i)
    if (std::strncmp(argv[i], "--keys=", 7) == 0) return true;
  return false;
}

// Parses the host options into HostSettings and config; a usage error goes to the page.
static HostOptionsResult ParseOptions(int argc, char** argv, PcConfig& config) {
  WebReset();
  HeadlessReset();
  HostSettingsReset();
  std::string error;
  if (ParseHostOptions(argc, argv, config, HostSettings, error) == HostOptionsResult::Ok) return HostOptionsResult::Ok;
  Web.ErrorText = error + "\n";
  SendOutputs();
  return HostOptionsResult::UsageError;
}

int WebCheckOptions(int argc, char** argv) {
  PcConfig config;
  return ParseOptions(argc, argv, config) == HostOptionsResult::Ok ? 0 : HostUsageError;
}

int WebRunProgram(int argc, char** argv, const std::string& startDir, void (*program)(int, char**)) {
  PcConfig config;
  if (ParseOptions(argc, argv, config) != HostOptionsResult::Ok) return HostUsageError;
  config.StartDir = startDir;
  Headless.Script = HostSettings.Keys;
  Headless.TraceLines = &Web.TraceLines;
  Headless.ErrorText = &Web.ErrorText;
  Web.Scripted = GivesKeyScript(argc, argv);
  Headless.IdleBreak = Web.Scripted;
  Web.LastYieldMs = emscripten_get_now();
  const int code = RunProgram(config, program);
  CheckScreen();
  SendOutputs();
  return code;
}
