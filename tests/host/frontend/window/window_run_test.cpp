// The window front end: SDL key codes to console keys, the window's size, and runs on SDL's
// offscreen video driver (no display needed) where script keys come first, then typed keys.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/common/break_signals.h"
#include "host/frontend/headless/headless.h"
#include "host/frontend/live/window_keys.h"
#include "host/frontend/live/window_layout.h"
#include "host/frontend/window/sdl_library.h"
#include "host/frontend/window/window.h"
#include "host/script/key_record.h"
#include "pc/dos.h"
#include "shell/startup.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

TEST(WindowKeys, KeyCodesAndModifiersBecomeTheConsolePairs) {
  struct Case {
    int32_t Keycode;
    uint16_t Modifiers;
    uint8_t Character, Scan;
    const char* Name;
  };
  const Case cases[] = {
      {'y', 0, 'y', 0x15, "y"},
      {'y', KMOD_LSHIFT, 'Y', 0x15, "Y"},
      {'y', KMOD_CAPS, 'Y', 0x15, "Y"},
      {'y', KMOD_CAPS | KMOD_RSHIFT, 'y', 0x15, "y"},
      {'1', KMOD_CAPS, '1', 0x02, "1"},
      {'1', KMOD_LSHIFT, '!', 0x02, "!"},
      {'=', KMOD_LSHIFT, '+', 0x0D, "+"},
      {'-', 0, '-', 0x0C, "-"},
      {'/', KMOD_RSHIFT, '?', 0x35, "?"},
      {SDLK_SPACE, 0, 0x20, 0x39, "Space"},
      {SDLK_RETURN, 0, 0x0D, 0x1C, "Enter"},
      {SDLK_KP_ENTER, 0, 0x0D, 0x1C, "Enter"},
      {SDLK_ESCAPE, 0, 0x1B, 0x01, "Esc"},
      {SDLK_BACKSPACE, 0, 0x08, 0x0E, "Backspace"},
      {SDLK_TAB, 0, 0x09, 0x0F, "Tab"},
      {'d', KMOD_LCTRL, 0x04, 0x20, "Ctrl-D"},
      {'a', KMOD_RCTRL, 0x01, 0x1E, "Ctrl-A"},
      {SDLK_UP, 0, 0, 0x48, "Up"},
      {SDLK_DOWN, 0, 0, 0x50, "Down"},
      {SDLK_LEFT, KMOD_LSHIFT, 0, 0x4B, "Left"},
      {SDLK_RIGHT, 0, 0, 0x4D, "Right"},
      {SDLK_HOME, 0, 0, 0x47, "Home"},
      {SDLK_END, 0, 0, 0x4F, "End"},
      {SDLK_PAGEUP, 0, 0, 0x49, "PgUp"},
      {SDLK_PAGEDOWN, 0, 0, 0x51, "PgDn"},
      {SDLK_INSERT, 0, 0, 0x52, "Ins"},
      {SDLK_DELETE, 0, 0, 0x53, "Del"},
      {SDLK_HOME, KMOD_LCTRL, 0, 0x77, "Ctrl-Home"},
      {SDLK_END, KMOD_RCTRL, 0, 0x75, "Ctrl-End"},
      {SDLK_PAGEUP, KMOD_LCTRL, 0, 0x84, "Ctrl-PgUp"},
      {SDLK_PAGEDOWN, KMOD_LCTRL, 0, 0x76, "Ctrl-PgDn"},
      {SDLK_F1, 0, 0, 0x3B, "F1"},
      {SDLK_F10, 0, 0, 0x44, "F10"},
      {SDLK_F11, 0, 0, 0x85, "F11"},
      {SDLK_F12, 0, 0, 0x86, "F12"},
      {SDLK_KP_8, 0, 0, 0x48, "Up"},
      {SDLK_KP_8, KMOD_NUM, '8', 0x09, "8"},
      {SDLK_KP_7, KMOD_LCTRL, 0, 0x77, "Ctrl-Home"},
      {SDLK_KP_PERIOD, 0, 0, 0x53, "Del"},
      {SDLK_KP_PLUS, 0, '+', 0x0D, "+"},
      {SDLK_KP_MINUS, KMOD_NUM, '-', 0x0C, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptKey key;
    ASSERT_TRUE(WindowKeyFor(c.Keycode, c.Modifiers, key));
    EXPECT_EQ(key.Character, c.Character);
    EXPECT_EQ(key.Scan, c.Scan);
    EXPECT_EQ(key.Name, c.Name);
    EXPECT_FALSE(key.IsBreak);
  }
}

TEST(WindowKeys, CtrlBreakAndCtrlCPressBreak) {
  for (const auto& [keycode, modifiers] :
       {std::pair<int32_t, uint16_t>{SDLK_PAUSE, KMOD_LCTRL}, {SDLK_PAUSE, KMOD_RCTRL}, {'c', KMOD_LCTRL}}) {
    SCOPED_TRACE(keycode);
    ScriptKey key;
    ASSERT_TRUE(WindowKeyFor(keycode, modifiers, key));
    EXPECT_TRUE(key.IsBreak);
    EXPECT_EQ(key.Name, "Break");
  }
}

TEST(WindowKeys, KeysTheConsoleDoesNotDeliverGiveNothing) {
  struct Case {
    int32_t Keycode;
    uint16_t Modifiers;
    const char* What;
  };
  const Case cases[] = {
      {SDLK_PAUSE, 0, "Pause without Ctrl"},    {'x', KMOD_LALT, "Alt-X"},
      {SDLK_F4, KMOD_LALT, "Alt-F4"},           {'a', KMOD_LGUI, "a with the desktop key"},
      {SDLK_UP, KMOD_LCTRL, "Ctrl-Up"},         {'1', KMOD_LCTRL, "Ctrl-1"},
      {SDLK_KP_5, 0, "keypad 5, Num Lock off"}, {SDLK_LSHIFT, KMOD_LSHIFT, "Shift alone"},
      {SDLK_CAPSLOCK, 0, "Caps Lock"},          {SDLK_LCTRL, KMOD_LCTRL, "Ctrl alone"},
      {SDLK_PRINTSCREEN, 0, "Print Screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ScriptKey key;
    EXPECT_FALSE(WindowKeyFor(c.Keycode, c.Modifiers, key));
  }
}

TEST(WindowLayout, ModesAreShownAtTheMonitorsShapeOrWithSquarePixels) {
  struct Case {
    int Width, Height;
    bool Square;
    int ViewWidth, ViewHeight;
  };
  const Case cases[] = {
      {320, 200, false, 640, 480},   {640, 350, false, 640, 480}, {640, 400, false, 640, 480},
      {640, 480, false, 640, 480},   {800, 600, false, 800, 600}, {1024, 768, false, 1024, 768},
      {1056, 400, false, 1056, 792}, {320, 200, true, 640, 400},  {640, 350, true, 640, 350},
      {1024, 768, true, 1024, 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << (c.Square ? " square" : " 4:3"));
    int width = 0, height = 0;
    WindowViewSize(c.Width, c.Height, c.Square, width, height);
    EXPECT_EQ(width, c.ViewWidth);
    EXPECT_EQ(height, c.ViewHeight);
  }
}

TEST(WindowLayout, TheWindowIsTheLargestWholeScaleThatFitsElseShrunkToFit) {
  struct Case {
    int ViewWidth, ViewHeight, AreaWidth, AreaHeight, Requested;
    int Scale, Width, Height;
  };
  const Case cases[] = {
      {640, 480, 1920, 1050, 0, 2, 1280, 960},   // the height decides
      {640, 480, 1280, 960, 0, 2, 1280, 960},    // an exact fit
      {640, 480, 3840, 2100, 0, 4, 2560, 1920},
      {640, 480, 1920, 1050, 1, 1, 640, 480},     // asked for and fits
      {640, 480, 1920, 1050, 16, 2, 1280, 960},   // asked for too much: cut to what fits
      {1024, 768, 1920, 1050, 0, 1, 1024, 768},
      {1024, 768, 800, 600, 0, 0, 800, 600},   // even scale 1 is too big: shrunk, same shape
      {1024, 768, 800, 570, 3, 0, 760, 570},
      {640, 400, 600, 800, 0, 0, 600, 375},   // the width decides the shrink
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ViewWidth << "x" << c.ViewHeight << " on " << c.AreaWidth << "x"
                                    << c.AreaHeight << " asked " << c.Requested);
    EXPECT_EQ(WindowFitScale(c.ViewWidth, c.ViewHeight, c.AreaWidth, c.AreaHeight, c.Requested), c.Scale);
    int width = 0, height = 0;
    WindowSizeFor(c.ViewWidth, c.ViewHeight, c.AreaWidth, c.AreaHeight, c.Requested, width, height);
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
  }
}

TEST(WindowLayout, ThePictureIsCentredWithBlackAroundIt) {
  struct Case {
    int ViewWidth, ViewHeight, OutputWidth, OutputHeight;
    bool Whole;
    WindowRect Rect;
  };
  const Case cases[] = {
      {640, 480, 1920, 1080, true, {320, 60, 1280, 960}},    // full screen: whole scale 2
      {640, 480, 1920, 1080, false, {240, 0, 1440, 1080}},   // a window: as large as it allows
      {1024, 768, 800, 600, true, {0, 0, 800, 600}},         // even 1 too big: shrunk
      {640, 480, 640, 480, true, {0, 0, 640, 480}},
      {640, 480, 1000, 480, false, {180, 0, 640, 480}},   // a wide window: bars left and right
      {640, 480, 640, 800, false, {0, 160, 640, 480}},    // a tall one: bars above and below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ViewWidth << "x" << c.ViewHeight << " in " << c.OutputWidth << "x"
                                    << c.OutputHeight << (c.Whole ? " whole" : ""));
    EXPECT_EQ(WindowContentRect(c.ViewWidth, c.ViewHeight, c.OutputWidth, c.OutputHeight, c.Whole), c.Rect);
  }
}

TEST(WindowLayout, TheWindowStaysOnTheUsableDesktopFrameIncluded) {
  const WindowRect usable{0, 30, 800, 570};   // a panel above
  const WindowBorders frame{20, 2, 2, 2};     // title bar and edges
  struct Case {
    int CentreX, CentreY, Width, Height, X, Y;
  };
  const Case cases[] = {
      {400, 315, 640, 480, 80, 75},     // centred, fits
      {100, 100, 640, 480, 2, 50},      // moved to the top-left: pulled back on screen
      {790, 590, 640, 480, 158, 118},   // to the bottom-right
      {400, 315, 800, 600, 2, 50},      // larger than the desktop: the title stays visible
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "centre " << c.CentreX << "," << c.CentreY << " size " << c.Width << "x"
                                    << c.Height);
    int x = 0, y = 0;
    WindowPlace(c.CentreX, c.CentreY, c.Width, c.Height, usable, frame, x, y);
    EXPECT_EQ(x, c.X);
    EXPECT_EQ(y, c.Y);
  }
}

// A signal wakes a sleeping wait through the pipe: readable after the signal, empty once taken.
TEST(BreakSignals, ASignalMakesTheWakePipeReadableUntilItIsTaken) {
  BreakSignalsInstall();
  const int fd = BreakSignalWakeFd();
  ASSERT_GE(fd, 0);
  auto readable = [fd] {
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, 0) == 1;
  };
  EXPECT_FALSE(BreakSignalTake());
  EXPECT_FALSE(readable());
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::raise(signal);
    std::raise(signal);   // twice before a look: still one Break, and the pipe empties
    EXPECT_TRUE(readable());
    EXPECT_TRUE(BreakSignalTake());
    EXPECT_FALSE(readable());
    EXPECT_FALSE(BreakSignalTake());
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
}

TEST(WindowOpen, WithoutANamedDisplaySdlIsNotLoadedAndAnUnreachableOneIsReported) {
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  std::string reason;
  EXPECT_EQ(WindowOpen(WindowOptions{}, reason), WindowOpenResult::NoDisplay);
  EXPECT_TRUE(reason.empty());
  setenv("DISPLAY", ":4242", 1);
  EXPECT_EQ(WindowOpen(WindowOptions{}, reason), WindowOpenResult::Failed);   // nor a window drawn nowhere
  EXPECT_FALSE(reason.empty());
}

// Runs in a window on SDL's offscreen driver; the body types keys by pushing SDL events.
class WindowRun : public testing::Test {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    HeadlessReset();
    Headless.TraceLines = &Trace;
    Headless.ErrorText = &Errors;
  }

  void UseScript(const std::string& text) {
    std::string error;
    ASSERT_EQ(ParseKeyScript(text, Headless.Script, error), KeyScriptResult::Ok) << error;
  }

  int Run(const std::function<void()>& body) {
    WindowOptions options;
    options.Scale = 1;
    options.MessageBox = false;   // a box would wait for a person; it is tested on Xvfb
    std::string reason;
    if (WindowOpen(options, reason) != WindowOpenResult::Opened) {
      ADD_FAILURE() << "the offscreen window did not open: " << reason;
      return -2;
    }
    return RunWindow(PcConfig{}, body, Flushed);
  }

  static void Type(int32_t keycode, uint16_t modifiers = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    Sdl.PushEvent(&event);
  }

  static void Close() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    Sdl.PushEvent(&event);
  }

  std::vector<std::string> KeyLines() const {
    std::vector<std::string> keys;
    for (const std::string& line : Trace)
      if (line.rfind("key ", 0) == 0 || line.rfind("exit ", 0) == 0) keys.push_back(line);
    return keys;
  }

  std::vector<std::string> Trace;
  std::string Errors;
  bool Flushed = true;
};

TEST_F(WindowRun, ScriptKeysComeFirstThenTypedKeysAndClosingPressesBreak) {
  UseScript("y @wait:20 z");
  std::vector<uint8_t> bytes;
  int code = Run([&] {
    Type('q');   // typed while the script has keys: not delivered
    bytes.push_back(DosReadKey());
    bytes.push_back(DosReadKey());
    Type(SDLK_UP);
    Type('x', KMOD_LSHIFT);
    for (int i = 0; i < 3; ++i) bytes.push_back(DosReadKey());
    Close();
    for (;;) bytes.push_back(DosReadKey());
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(Flushed);   // the break end
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'y', 'z', 0x00, 0x48, 'X'}));
  EXPECT_EQ(KeyLines(), (std::vector<std::string>{"key y", "key z", "key Up", "key X", "key Break", "exit 0"}));
  EXPECT_EQ(Headless.Snapshots, 4);   // y, z, the wait for typed keys, the wait ended by closing
}

// The headless fall-back Break is for runs nobody watches: in a window a program that never blocks
// (a slide show) with a script key still waiting for a blocking read runs on until the person ends
// it, however many keyboard checks it makes.
TEST_F(WindowRun, AProgramThatNeverBlocksIsNotBrokenOff) {
  UseScript("Space");
  int code = Run([] {
    for (uint32_t i = 0; i < 2 * HeadlessIdleChecks; ++i) DosKeyWaiting();
  });
  EXPECT_EQ(code, -1) << "the body returned by itself";
  EXPECT_EQ(TraceCount(Trace, "key Break"), 0);
}

TEST_F(WindowRun, KeysTypedDuringStatusChecksAreSeenAndCtrlBreakEnds) {
  std::vector<uint8_t> bytes;
  int code = Run([&] {
    Type(SDLK_F12);
    while (!DosKeyWaiting()) {
    }
    bytes.push_back(DosReadKey());
    bytes.push_back(DosReadKey());
    Type(SDLK_PAUSE, KMOD_LCTRL);
    for (;;) DosKeyWaiting();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x86}));
  EXPECT_EQ(KeyLines(), (std::vector<std::string>{"key F12", "key Break", "exit 0"}));
  EXPECT_EQ(Headless.Snapshots, 0);   // the program never blocked
}

TEST_F(WindowRun, SnapshotsAreWrittenAsInHeadlessRuns) {
  TempDir dir;
  Headless.SnapshotDir = dir.Path();
  UseScript("Space");
  int code = Run([&] {
    DosReadKey();
    Close();
    DosReadKey();
  });
  EXPECT_EQ(code, 0);
  for (const char* name : {"0001.png", "0002.png", "final.png", "final.txt"}) EXPECT_TRUE(dir.Exists(name)) << name;
  EXPECT_FALSE(dir.Exists("0003.png"));
}

TEST_F(WindowRun, AltEnterStaysWithTheWindow) {
  std::vector<uint8_t> bytes;
  int code = Run([&] {
    Type(SDLK_RETURN, KMOD_LALT);
    Type(SDLK_RETURN, KMOD_RALT);   // full screen and back
    Type('y');
    bytes.push_back(DosReadKey());
    Close();
    for (;;) bytes.push_back(DosReadKey());
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'y'}));
  EXPECT_EQ(KeyLines(), (std::vector<std::string>{"key y", "key Break", "exit 0"}));
}

// Types one key each time the window waits for one, that is when its numbered snapshot appears,
// then closes the window; gives up after a minute so a run that never waits cannot hang the test.
class Typist {
 public:
  Typist(const std::string& dir, std::vector<std::pair<int32_t, uint16_t>> keys)
      : dir_(dir), keys_(std::move(keys)), thread_([this] { Type(); }) {}
  ~Typist() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Type() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (size_t i = 0; i <= keys_.size() && !stop_ && std::chrono::steady_clock::now() < deadline;) {
      char name[32];
      std::snprintf(name, sizeof name, "/%04zu.png", i + 1);
      if (access((dir_ + name).c_str(), F_OK) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));   // a person takes a moment
      if (i < keys_.size()) WindowRun::Type(keys_[i].first, keys_[i].second);
      else WindowRun::Close();
      ++i;
    }
  }

  std::string dir_;
  std::vector<std::pair<int32_t, uint16_t>> keys_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

TEST_F(WindowRun, ARecordedRunReplayedHeadlessGivesTheSameTrace) {
  TempDir dir;
  const std::string a = dir.Write("a.gif", MakeGif(16, 8, std::vector<uint8_t>(128, 1), 4));
  const std::string b = dir.Write("b.gif", MakeGif(8, 16, std::vector<uint8_t>(128, 2), 4));
  const std::string shots = dir.Path() + "/shots";
  mkdir(shots.c_str(), 0777);
  Headless.SnapshotDir = shots;
  ASSERT_TRUE(KeyRecordingOpen(dir.Path() + "/keys.txt"));
  std::vector<std::string> args = {"VIEWER", a, b};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  int code = 0;
  {
    Typist typist(shots,
                  {{'i', 0}, {SDLK_SPACE, 0}, {SDLK_BACKSPACE, 0}, {'d', KMOD_LCTRL}, {'n', 0}, {'a', KMOD_RCTRL}});
    code = Run([&] {
      ResetProgram();
      ProgramMain(int(argv.size()), argv.data());
    });
  }
  KeyRecordingClose();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(KeyLines(), (std::vector<std::string>{"key i", "key Space", "key Backspace", "key Ctrl-D", "key n",
                                                  "key Ctrl-A", "key Break", "exit 0"}));

  const std::string recorded = dir.Read("keys.txt");
  HarnessOptions replay;
  replay.Args = {a, b};
  replay.Keys = StripScriptComments(recorded);
  HarnessResult result = RunProgram(replay);
  EXPECT_EQ(result.Trace, Trace) << recorded;
  EXPECT_EQ(result.ExitCode, code);
}

}   // namespace
