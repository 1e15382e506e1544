// The window front end: SDL key codes to console keys, the window's size, and runs on SDL's
// offscreen video driver (no display needed) where script keys come first, then typed keys.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>

#include "host/headless.h"
#include "host/window.h"
#include "pc/dos.h"
#include "support/temp_dir.h"

namespace {

// The expected pairs and names agree with those the key script parser gives for the same keys,
// since both fill a ScriptKey: Ctrl-PgUp is 0 with 0x84 in either.
TEST(WindowKeys, KeyCodesAndModifiersBecomeTheConsolePairs) {
  struct Case {
    // SDL's key code does not change with Shift, so '!' arrives as '1' with a Shift modifier and
    // has to be worked out from the two.
    int32_t Keycode;
    uint16_t Modifiers;
    uint8_t Character, Scan;
    const char* Name;
  };
  // Caps Lock acts on letters alone and cancels out with Shift: 'y' with both stays 'y', and '1'
  // with Caps Lock stays '1'. Keypad digits depend on Num Lock: keypad 8 is Up without it, and
  // with it '8' with scan code 0x09, that of the 8 in the top row. Ctrl turns keypad 7 into
  // Ctrl-Home.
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
    ASSERT_EQ(WindowKeyFor(c.Keycode, c.Modifiers, key), WindowKeyPress);
    EXPECT_EQ(key.Character, c.Character);
    EXPECT_EQ(key.Scan, c.Scan);
    EXPECT_EQ(key.Name, c.Name);
    EXPECT_FALSE(key.IsBreak);
  }
}

// Either Ctrl key makes Pause a break. Ctrl-C is also a break, unlike Ctrl-D, which is delivered
// as character 4.
TEST(WindowKeys, CtrlBreakAndCtrlCPressBreak) {
  // The first element spells out the pair type because the bare braces after it give the compiler
  // nothing to deduce the list's type from.
  for (const auto& [keycode, modifiers] : {std::pair<int32_t, uint16_t>{SDLK_PAUSE, KMOD_LCTRL},
                                           {SDLK_PAUSE, KMOD_RCTRL}, {'c', KMOD_LCTRL}}) {
    SCOPED_TRACE(keycode);
    ScriptKey key;
    ASSERT_EQ(WindowKeyFor(keycode, modifiers, key), WindowKeyPress);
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
  // Several of these keys are delivered without their modifier: F4, a, Up and 1 all give a press
  // alone, so the modifier is what must suppress them. Ctrl-1 is refused in key scripts too.
  const Case cases[] = {
      {SDLK_PAUSE, 0, "Pause without Ctrl"},  {'x', KMOD_LALT, "Alt-X"},
      {SDLK_F4, KMOD_LALT, "Alt-F4"},         {'a', KMOD_LGUI, "a with the desktop key"},
      {SDLK_UP, KMOD_LCTRL, "Ctrl-Up"},       {'1', KMOD_LCTRL, "Ctrl-1"},
      {SDLK_KP_5, 0, "keypad 5, Num Lock off"}, {SDLK_LSHIFT, KMOD_LSHIFT, "Shift alone"},
      {SDLK_CAPSLOCK, 0, "Caps Lock"},        {SDLK_LCTRL, KMOD_LCTRL, "Ctrl alone"},
      {SDLK_PRINTSCREEN, 0, "Print Screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ScriptKey key;
    EXPECT_EQ(WindowKeyFor(c.Keycode, c.Modifiers, key), WindowKeyNone);
  }
}

// 320x200 is doubled both ways to 640x400. A low height alone does not cause doubling: 640x350
// stays as it is.
TEST(WindowSize, LowResolutionModesAreDoubledOthersKeepTheirSize) {
  struct Case {
    int Width, Height, ViewWidth, ViewHeight;
  };
  const Case cases[] = {
      {320, 200, 640, 400},   {640, 400, 640, 400},   {640, 350, 640, 350},
      {1056, 400, 1056, 400}, {1024, 768, 1024, 768}, {800, 600, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
    int width = 0, height = 0;
    WindowViewSize(c.Width, c.Height, width, height);
    EXPECT_EQ(width, c.ViewWidth);
    EXPECT_EQ(height, c.ViewHeight);
  }
}

TEST(WindowSize, ScaleIsTheLargestWholeNumberThatFitsUnlessOneIsAsked) {
  struct Case {
    // A Requested of 0 leaves the choice to the function; the other values here are returned
    // unchanged.
    int ViewWidth, ViewHeight, DesktopWidth, DesktopHeight, Requested, Scale;
  };
  // In the first row 1920 / 640 gives 3 and 1050 / 400 gives 2, so the smaller, 2, is the scale.
  // For 1024x768 on 800x600 both divisions give 0, which is raised to 1.
  const Case cases[] = {
      {640, 400, 1920, 1050, 0, 2},   // the height decides
      {640, 400, 1280, 800, 0, 2},    // an exact fit
      {640, 480, 2560, 1440, 0, 3},
      {1024, 768, 1920, 1050, 0, 1},
      {1024, 768, 800, 600, 0, 1},    // larger than the desktop: never below 1
      {640, 400, 1920, 1050, 3, 3},   // asked for, even past the desktop
      {1024, 768, 800, 600, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ViewWidth << "x" << c.ViewHeight << " on " << c.DesktopWidth
                                    << "x" << c.DesktopHeight << " asked " << c.Requested);
    EXPECT_EQ(WindowScaleFor(c.ViewWidth, c.ViewHeight, c.DesktopWidth, c.DesktopHeight, c.Requested), c.Scale);
  }
}

TEST(WindowOpen, WithoutAReachableDisplayNoWindowOpens) {
  unsetenv("WAYLAND_DISPLAY");
  // A driver named here, such as the offscreen one that the runs below set for the whole process,
  // would let a window open without a display.
  unsetenv("SDL_VIDEODRIVER");
  // The cast gives both elements the same type, without which the list would not compile. The
  // second case relies on no X server answering at :4242.
  for (const char* display : {static_cast<const char*>(nullptr), ":4242"}) {
    SCOPED_TRACE(display ? display : "no DISPLAY");
    if (display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
    EXPECT_FALSE(WindowOpen(0, false));   // nor a window drawn nowhere
  }
}

// Runs in a window on SDL's offscreen driver; the body types keys by pushing SDL events.
class WindowRun : public testing::Test {
 protected:
  // Runs before each test. The driver must be chosen before WindowOpen starts SDL's video, and the
  // pointers are set after the reset and anew each time, because gtest builds a new fixture, with
  // its own Trace and Errors, for every test.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    HeadlessReset();
    Headless.TraceLines = &Trace;
    Headless.ErrorText = &Errors;
  }

  void UseScript(const std::string& text) {
    std::string error;
    ASSERT_EQ(ParseKeyScript(text, Headless.Script, error), KeyScriptOk) << error;
  }

  // Reports a failed opening with ADD_FAILURE, since the fatal assertions return no value and
  // cannot stand in a function that returns int. The -2 then differs from the 0 the tests expect.
  int Run(const std::function<void()>& body) {
    if (!WindowOpen(1, false)) {
      ADD_FAILURE() << "the offscreen window did not open: " << SDL_GetError();
      return -2;
    }
    return RunWindow(PcConfig{}, body, Flushed);
  }

  // Queues a key-down event without a key-up. SDL copies the event, so the local one may go; it
  // stays in SDL's queue until the running program's console calls collect it.
  static void Type(int32_t keycode, uint16_t modifiers = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  }

  static void Close() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }

  // rfind with position 0 matches only at the start of a line, so this keeps the lines that begin
  // with "key " or "exit " and drops other trace output.
  std::vector<std::string> KeyLines() const {
    std::vector<std::string> keys;
    for (const std::string& line : Trace)
      if (line.rfind("key ", 0) == 0 || line.rfind("exit ", 0) == 0) keys.push_back(line);
    return keys;
  }

  std::vector<std::string> Trace;
  std::string Errors;
  // Starts as true, so a false after the run must have been written by RunWindow.
  bool Flushed = true;
};

TEST_F(WindowRun, ScriptKeysComeFirstThenTypedKeysAndClosingPressesBreak) {
  UseScript("y @wait:20 z");
  std::vector<uint8_t> bytes;
  int code = Run([&] {
    Type('q');                       // typed while the script has keys: not delivered
    bytes.push_back(DosReadKey());
    bytes.push_back(DosReadKey());
    Type(SDLK_UP);
    Type('x', KMOD_LSHIFT);
    // Three reads for two keys: Up takes two, first 0 and then its scan code 0x48, and X takes
    // one.
    for (int i = 0; i < 3; ++i) bytes.push_back(DosReadKey());
    Close();
    // Never leaves by itself: the break from closing ends the run inside DosReadKey, so no further
    // byte is added and the code after Run still executes.
    for (;;) bytes.push_back(DosReadKey());
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(Flushed);             // the break end
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'y', 'z', 0x00, 0x48, 'X'}));
  EXPECT_EQ(KeyLines(), (std::vector<std::string>{"key y", "key z", "key Up", "key X", "key Break", "exit 0"}));
  EXPECT_EQ(Headless.Snapshots, 4);  // y, z, the wait for typed keys, the wait ended by closing
}

TEST_F(WindowRun, KeysTypedDuringStatusChecksAreSeenAndCtrlBreakEnds) {
  std::vector<uint8_t> bytes;
  int code = Run([&] {
    Type(SDLK_F12);
    // Nothing else in this loop collects SDL events, so it ends only if the status check does so
    // itself.
    while (!DosKeyWaiting()) {}
    bytes.push_back(DosReadKey());
    bytes.push_back(DosReadKey());
    Type(SDLK_PAUSE, KMOD_LCTRL);
    // No key is read here; the break has to end the run from within the status check.
    for (;;) DosKeyWaiting();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x86}));
  EXPECT_EQ(KeyLines(), (std::vector<std::string>{"key F12", "key Break", "exit 0"}));
  EXPECT_EQ(Headless.Snapshots, 0);  // the program never blocked
}

TEST_F(WindowRun, SnapshotsAreWrittenAsInHeadlessRuns) {
  TempDir dir;
  Headless.SnapshotDir = dir.Path();
  UseScript("Space");
  // The first read takes the script's Space and writes 0001.png; the second finds no script key
  // left, writes 0002.png and is ended by the closing. Ending the run adds the two final files.
  int code = Run([&] {
    DosReadKey();
    Close();
    DosReadKey();
  });
  EXPECT_EQ(code, 0);
  for (const char* name : {"0001.png", "0002.png", "final.png", "final.txt"}) EXPECT_TRUE(dir.Exists(name)) << name;
  EXPECT_FALSE(dir.Exists("0003.png"));
}

}  // namespace
