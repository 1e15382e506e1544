// Both executables in a real X window on a virtual X server (Xvfb, bare or with openbox as the
// window manager): what the window costs while it waits, where it is placed on a small screen and
// under a frame, how fast closing it ends a slide show, full screen, the sharp 4:3 scaling, a lost
// display, the message box, and that what it shows is what the headless snapshots show.
#include <gtest/gtest.h>

#include "host/frontend/window/window_xvfb.h"

namespace {

using namespace window_xvfb;

TEST_P(WindowOnXvfb, AWindowWaitingForAKeyUsesNextToNoCpu) {
  VirtualScreen screen(1920, 1080);
  ASSERT_TRUE(screen.Ready());
  const std::string picture = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  Child viewer;
  const Window w = ShowUntilWaiting(screen, viewer, {picture});
  ASSERT_NE(w, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long before = CpuTicks(viewer.Pid);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long used = CpuTicks(viewer.Pid) - before;
  const double percent = 100.0 * double(used) / double(sysconf(_SC_CLK_TCK)) / 2.0;
  std::printf("idle window at 1920 x 1080: %.1f %% of a core over 2 s\n", percent);
  // CPU time, not wall time: a busy machine does not raise it. The bound is loose on purpose.
  EXPECT_LT(percent, 5.0);
}

TEST_P(WindowOnXvfb, AModeLargerThanTheScreenIsShownWholeOnIt) {
  VirtualScreen screen(800, 600);
  ASSERT_TRUE(screen.Ready());
  const std::string picture = dir_.Write("big.gif", MakeGif(1024, 768, Checkered(1024, 768), 16));
  Child viewer;
  const Window w = ShowUntilWaiting(screen, viewer, {picture});
  ASSERT_NE(w, 0u);
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + width, 800);
  EXPECT_LE(y + height, 600);
  EXPECT_EQ(width * 3, height * 4);   // the monitor's shape
  EXPECT_EQ(screen.Title(w), "big.gif \u2014 viewer \u2014 1024 \u00d7 768, 256 colours");
}

TEST_P(WindowOnXvfb, AScaleTooLargeForTheScreenIsCutToFitWithOneLine) {
  VirtualScreen screen(800, 600);
  ASSERT_TRUE(screen.Ready());
  const std::string picture = dir_.Write("a.gif", MakeGif(320, 200, Checkered(320, 200), 16));
  const std::string errors = dir_.Path() + "/stderr.txt";
  FILE* file = std::fopen(errors.c_str(), "w");
  Child viewer;
  const Window w = ShowUntilWaiting(screen, viewer, {"--scale=16", picture}, fileno(file));
  std::fclose(file);
  ASSERT_NE(w, 0u);
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
  EXPECT_EQ(width, 640);   // 320 x 200 at 4:3 is 640 x 480 at scale 1, the largest that fits
  EXPECT_EQ(height, 480);
  viewer.Kill();
  EXPECT_EQ(Lines(errors), (std::vector<std::string>{
                               "viewer: --scale=16 does not fit the desktop (800 x 600); the window is made smaller"}));
}

TEST_P(WindowOnXvfb, AWindowTheUserResizedKeepsItsSizeAndPlaceAcrossModesWithBlackBars) {
  VirtualScreen screen(1600, 1200);
  ASSERT_TRUE(screen.Ready());
  const std::string a = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  const std::string b = dir_.Write("b.gif", MakeGif(1024, 768, Checkered(1024, 768), 16));
  Child viewer;
  const Window w = ShowUntilWaiting(screen, viewer, {a, b});
  ASSERT_NE(w, 0u);
  screen.MoveResize(w, 100, 50, 1000, 600);
  screen.Press(w, XK_space);   // on to the 1024 x 768 picture, in a larger mode
  ASSERT_TRUE(AwaitFile(dir_.Path() + "/0002.png"));
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 600);
  // 4:3 in 1000 x 600: 800 x 600 in the middle, black bars of 100 left and right
  bool letterboxed = false;
  for (auto end = Clock::now() + Patience; Clock::now() < end && !letterboxed;) {
    const ScreenImage shot = screen.Capture(x, y, width, height);
    auto black = [&](int px, int py) {
      const uint8_t* rgb = &shot.Rgb[(size_t(py) * width + px) * 3];
      return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
    };
    int shown = 0;   // pixels with colour in a row through the middle
    for (int px = 0; px < width; ++px) shown += !black(px, 300);
    letterboxed = black(99, 300) && black(900, 300) && shown > 700;
    if (!letterboxed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(letterboxed);
}

// The ways a run in the window is ended from outside: closing the window, the three signals, the
// window's connection killed, the window destroyed by another client, the X server stopped.
constexpr int WindowKilled = -1, ServerStopped = -2, WindowDestroyed = -3;

std::string EndingName(int how) {
  if (how == 0) return "window closed";
  if (how == WindowKilled) return "window killed";
  if (how == ServerStopped) return "server stopped";
  if (how == WindowDestroyed) return "window destroyed";
  return strsignal(how);
}

// Ends a slide show (in its delay, the second picture loaded ahead) in each of the given ways,
// each on a screen of its own: the program gets Ctrl-Break at once, frees its store and ends
// through its own exit with status 0. Gives what each run wrote on standard error.
std::vector<std::vector<std::string>> EndSlideShows(const std::vector<int>& hows, const std::vector<std::string>& args,
                                                    bool manager, const TempDir& dir,
                                                    const std::vector<std::string>& viewer) {
  std::vector<std::vector<std::string>> errors;
  const std::string a = dir.Write("a.gif", MakeGif(320, 200, Checkered(320, 200), 16));
  const std::string b = dir.Write("b.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  for (int how : hows) {
    SCOPED_TRACE(EndingName(how));
    VirtualScreen screen(1024, 768, manager ? "openbox" : "");
    if (!screen.Ready()) ADD_FAILURE() << "no X server";
    if (!screen.Ready()) return errors;
    const std::string trace = dir.Path() + "/trace" + std::to_string(how + 3) + ".txt";
    const std::string errorFile = dir.Path() + "/stderr" + std::to_string(how + 3) + ".txt";
    std::vector<std::string> command = viewer;
    command.push_back("--trace=" + trace);
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"-k", "-w3000", a, b});
    FILE* errorOut = std::fopen(errorFile.c_str(), "w");
    Child viewer;
    viewer.Pid = Start(command, screen.Name(), fileno(errorOut));
    std::fclose(errorOut);
    const Window w = screen.AwaitWindow(viewer.Pid);
    if (w == 0) ADD_FAILURE() << "no window";
    if (w == 0) return errors;
    // the second picture is loaded ahead: the show is in its delay
    for (auto end = Clock::now() + Patience; Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      const std::vector<std::string> lines = Lines(trace);
      if (std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("open ", 0) == 0; }) >= 2)
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto asked = Clock::now();
    if (how == 0) screen.Close(w);
    else if (how == WindowKilled) screen.KillClient(w);
    else if (how == ServerStopped) screen.Stop();
    else if (how == WindowDestroyed) screen.Destroy(w);
    else kill(viewer.Pid, how);
    const int status = viewer.Wait();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    std::printf("%s%s: ended %lld ms later\n", args.empty() ? "" : (args[0] + ", ").c_str(), EndingName(how).c_str(),
                static_cast<long long>(ms));
    EXPECT_EQ(status, 0);
    const std::vector<std::string> lines = Lines(trace);
    auto pressed = std::find(lines.begin(), lines.end(), "key Break");
    EXPECT_NE(pressed, lines.end());
    // nothing more of the show after the Break: the store freed, the text screen back, the exit
    if (pressed != lines.end()) {
      EXPECT_EQ(std::vector<std::string>(pressed, lines.end()),
                (std::vector<std::string>{"key Break", "xms free 1", "mode 03h", "exit 0"}));
    }
    errors.push_back(ProgramLines(Lines(errorFile)));
  }
  return errors;
}

// Destroyed by another client (xdotool windowclose) the window ends the run as closing it does,
// without a word from Xlib.
TEST_P(WindowOnXvfb, ClosingOrASignalEndsASlideShowDelayAtOnce) {
  for (const auto& errors : EndSlideShows({0, WindowDestroyed, SIGINT, SIGTERM, SIGHUP}, {}, false, dir_, Viewer({})))
    EXPECT_EQ(errors, std::vector<std::string>{});
}

// Full screen under a window manager ends as fast as a window: the window is not taken out of
// full screen first (the times are printed).
TEST_P(WindowOnXvfb, UnderAWindowManagerAFullScreenShowEndsAtOnce) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
  EndSlideShows({0, SIGINT, SIGTERM}, {"--fullscreen"}, true, dir_, Viewer({}));
}

// The window's connection killed, or the X server gone: the run ends as if the window had been
// closed, with one line saying why.
TEST_P(WindowOnXvfb, ALostDisplayEndsTheRunAsClosingTheWindowDoes) {
  const std::vector<std::string> said = {"viewer: the display was lost; the run ends as when the window is closed"};
  for (const auto& errors : EndSlideShows({WindowKilled, ServerStopped}, {}, false, dir_, Viewer({})))
    EXPECT_EQ(errors, said);
}

TEST_P(WindowOnXvfb, ACaptureOfTheWindowScaledBackIsTheHeadlessSnapshot) {
  VirtualScreen screen(1600, 1200);
  ASSERT_TRUE(screen.Ready());
  const std::string picture = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  Child viewer;
  const Window w = ShowUntilWaiting(screen, viewer, {"--scale=2", "--aspect=square", picture});
  ASSERT_NE(w, 0u);
  ScreenImage snapshot;
  for (auto end = Clock::now() + Patience;
       Clock::now() < end && ReadPng(dir_.Path() + "/0001.png", snapshot) != PngResult::Ok;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(snapshot.Width, 640);
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(height, 960);
  // the frame may reach the screen a moment after the snapshot: look again until it is there
  ScreenImage back;
  for (auto end = Clock::now() + Patience; Clock::now() < end;) {
    const ScreenImage shot = screen.Capture(x, y, width, height);
    back.Width = 640;
    back.Height = 480;
    back.Rgb.assign(size_t(640) * 480 * 3, 0);
    for (int row = 0; row < 480; ++row)
      for (int col = 0; col < 640; ++col)
        for (int c = 0; c < 3; ++c)
          back.Rgb[(size_t(row) * 640 + col) * 3 + c] = shot.Rgb[(size_t(row) * 2 * 1280 + col * 2) * 3 + c];
    if (back.Rgb == snapshot.Rgb) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(back.Rgb == snapshot.Rgb);
}

// The capture names of the next minute, and names that differ from them only in case, as files
// already there: a capture must take a name of its own without touching them.
void FillCaptureNames(const TempDir& dir) {
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 1; t < now + 60; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char name[40], upper[40];
    std::strftime(name, sizeof name, "viewer-%Y%m%d-%H%M%S.png", &local);
    std::strftime(upper, sizeof upper, "VIEWER-%Y%m%d-%H%M%S-2.PNG", &local);
    dir.Write(name, std::string("an earlier capture"));
    dir.Write(upper, std::string("a capture of another program"));
  }
}

TEST_P(WindowOnXvfb, PrtScSavesTheSnapshotAndShiftPrtScTheWindowAsShownUnderNamesOfTheirOwn) {
  VirtualScreen screen(1600, 1200);
  ASSERT_TRUE(screen.Ready());
  const std::string picture = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  Child viewer;
  const Window w = ShowUntilWaiting(screen, viewer, {"--scale=2", "--aspect=square", picture});
  ASSERT_NE(w, 0u);
  FillCaptureNames(dir_);
  std::map<std::string, std::string> before = FolderListing(dir_.Path());
  // the same screen from a headless run of the same picture
  TempDir headless;
  Child run;
  run.Pid = Start(Viewer({"--headless", "--snapshots=" + headless.Path(), picture}), screen.Name());
  EXPECT_EQ(run.Wait(), 0);
  ScreenImage snapshot, saved;
  ASSERT_EQ(ReadPng(headless.Path() + "/0001.png", snapshot), PngResult::Ok);

  screen.Press(w, XK_Print);
  const std::string first = AwaitNewFile(dir_.Path(), before);
  ASSERT_NE(first, "");
  EXPECT_EQ(first.substr(first.size() - 6), "-2.png") << first;
  ASSERT_EQ(ReadPng(dir_.Path() + "/" + first, saved), PngResult::Ok);
  EXPECT_TRUE(SameScreen(saved, snapshot));
  EXPECT_TRUE(AwaitTitle(screen, w, "saved " + first));

  std::map<std::string, std::string> withFirst = FolderListing(dir_.Path());
  screen.PressWith(w, XK_Shift_L, XK_Print);
  const std::string second = AwaitNewFile(dir_.Path(), withFirst);
  ASSERT_NE(second, "");
  ASSERT_EQ(ReadPng(dir_.Path() + "/" + second, saved), PngResult::Ok);
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
  EXPECT_EQ(saved.Width, 1280);
  EXPECT_EQ(saved.Height, 960);
  EXPECT_TRUE(SameScreen(saved, screen.Capture(x, y, width, height)));

  std::map<std::string, std::string> after = FolderListing(dir_.Path());
  EXPECT_EQ(after.erase(first) + after.erase(second), 2u);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(viewer.Pid > 0 && kill(viewer.Pid, 0) == 0) << "the key did not end the run";
}

TEST_P(WindowOnXvfb, ACaptureThatCannotBeWrittenIsOneLineAndTheRunGoesOn) {
  VirtualScreen screen(1600, 1200);
  ASSERT_TRUE(screen.Ready());
  const std::string picture = dir_.Write("a.gif", MakeGif(320, 200, Checkered(320, 200), 16));
  const std::string shots = dir_.Path() + "/shots", trace = dir_.Path() + "/trace.txt";
  const std::string errors = dir_.Path() + "/stderr.txt";
  FILE* file = std::fopen(errors.c_str(), "w");
  Child viewer;
  viewer.Pid = Start(Viewer({"--snapshots=" + shots, "--trace=" + trace, picture}), screen.Name(), fileno(file));
  std::fclose(file);
  const Window w = screen.AwaitWindow(viewer.Pid);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(AwaitFile(shots + "/0001.png"));
  std::filesystem::rename(shots, dir_.Path() + "/moved");   // the folder is gone
  screen.Press(w, XK_Print);
  screen.Press(w, XK_space);
  bool read = false;
  for (auto end = Clock::now() + Patience; Clock::now() < end && !read;
       std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    const std::vector<std::string> lines = Lines(trace);
    read = std::find(lines.begin(), lines.end(), "key Space") != lines.end();
  }
  EXPECT_TRUE(read) << "the key after the capture reached the program";
  viewer.Kill();
  // the capture's line; then the next snapshot into the same folder fails, and says so once
  EXPECT_EQ(Lines(errors), (std::vector<std::string>{
                               "viewer: cannot save the screen in " + shots + ": No such file or directory",
                               "viewer: --snapshots: cannot write " + shots + "/0002.png: No such file or directory"}));
}

TEST_P(WindowOnXvfb, AWindowRunRecordedAsAGifShowsItsScreensInRealTime) {
  VirtualScreen screen(1600, 1200);
  ASSERT_TRUE(screen.Ready());
  const std::string picture = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  const std::string gifPath = dir_.Path() + "/run.gif";
  Child viewer;
  const auto start = Clock::now();
  const Window w = ShowUntilWaiting(screen, viewer, {"--gif=" + gifPath, picture});
  ASSERT_NE(w, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  screen.Close(w);
  EXPECT_EQ(viewer.Wait(), 0);
  const double runCs = std::chrono::duration<double>(Clock::now() - start).count() * 100;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(gifPath.c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->SWidth, 640);
  EXPECT_EQ(gif->SHeight, 480);
  ScreenImage snapshot;
  ASSERT_EQ(ReadPng(dir_.Path() + "/0001.png", snapshot), PngResult::Ok);
  // the picture is a frame of its own, shown for at least the half second it was on the screen
  bool shown = false;
  int delays = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    delays += control.DelayTime;
    if (image.ImageDesc.Width != 640 || image.ImageDesc.Height != 480) continue;
    ScreenImage frame{640, 480, std::vector<uint8_t>(size_t(640) * 480 * 3)};
    for (size_t p = 0; p < size_t(640) * 480; ++p) {
      const GifColorType c = image.ImageDesc.ColorMap->Colors[image.RasterBits[p]];
      frame.Rgb[p * 3] = c.Red;
      frame.Rgb[p * 3 + 1] = c.Green;
      frame.Rgb[p * 3 + 2] = c.Blue;
    }
    if (frame.Rgb == snapshot.Rgb && control.DelayTime >= 50) shown = true;
  }
  DGifCloseFile(gif, nullptr);
  EXPECT_TRUE(shown);
  EXPECT_LE(delays, runCs + 2.0 * 4) << "the frames last no longer than the run";
}

// Under openbox, on a small and a wide desktop, the first window of a large and of a small picture
// is wholly on the screen with its frame, and Alt+Enter there and back leaves it where it was.
TEST_P(WindowOnXvfb, UnderAWindowManagerTheWindowAndItsFrameFitAndAltEnterKeepsItsPlace) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
  const std::string big = dir_.Write("big.gif", MakeGif(1024, 768, Checkered(1024, 768), 16));
  const std::string small = dir_.Write("small.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1366, 768}}) {
    for (const std::string& picture : {big, small}) {
      SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << picture);
      VirtualScreen screen(width, height, "openbox");
      ASSERT_TRUE(screen.Ready());
      TempDir shots;
      Child viewer;
      viewer.Pid = Start(Viewer({"--snapshots=" + shots.Path(), picture}), screen.Name());
      const Window w = screen.AwaitWindow(viewer.Pid);
      ASSERT_NE(w, 0u);
      // from the moment it is shown until a while after the picture is there, the window and its
      // frame never leave the screen
      int looks = 0, offScreen = 0;
      for (auto settled = Clock::time_point::max(); Clock::now() < settled; ++looks) {
        if (settled == Clock::time_point::max() && access((shots.Path() + "/0001.png").c_str(), F_OK) == 0)
          settled = Clock::now() + std::chrono::milliseconds(300);
        int sx = 0, sy = 0, sw = 0, sh = 0;
        const std::vector<long> f = screen.FrameExtents(w);
        if (screen.Geometry(w, sx, sy, sw, sh) && f.size() == 4 &&
            (sx - f[0] < 0 || sy - f[2] < 0 || sx + sw + f[1] > width || sy + sh + f[3] > height))
          ++offScreen;
        ASSERT_LT(looks, 100000) << "the picture never came";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      EXPECT_EQ(offScreen, 0) << "of " << looks << " looks";
      int x = 0, y = 0, w0 = 0, h0 = 0;
      ASSERT_TRUE(screen.Geometry(w, x, y, w0, h0));
      const std::vector<long> frame = screen.FrameExtents(w);   // left, right, top, bottom
      ASSERT_EQ(frame.size(), 4u);
      EXPECT_GT(frame[2], 0) << "openbox puts a title bar above the window";
      std::printf("%d x %d, %d x %d picture: window %d x %d at (%d, %d), frame %ld %ld %ld %ld\n", width, height,
                  picture == big ? 1024 : 640, picture == big ? 768 : 480, w0, h0, x, y, frame[0], frame[1], frame[2],
                  frame[3]);
      EXPECT_GE(x - frame[0], 0);
      EXPECT_GE(y - frame[2], 0);
      EXPECT_LE(x + w0 + frame[1], width);
      EXPECT_LE(y + h0 + frame[3], height);
      for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        for (bool full : {true, false}) {
          screen.PressAltEnter(w);
          int fx = -1, fy = -1, fw = 0, fh = 0;
          for (auto end = Clock::now() + Patience; Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            screen.Geometry(w, fx, fy, fw, fh);
            if (full ? fw == width && fh == height : fw == w0 && fh == h0) break;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // a late move would show now
        int bx = 0, by = 0, bw = 0, bh = 0;
        ASSERT_TRUE(screen.Geometry(w, bx, by, bw, bh));
        std::printf("  after round trip %d: %d x %d at (%d, %d)\n", round, bw, bh, bx, by);
        EXPECT_EQ(bx, x);
        EXPECT_EQ(by, y);
        EXPECT_EQ(bw, w0);
        EXPECT_EQ(bh, h0);
      }
    }
  }
}

// Alternating one-row black and white stripes of 320 x 200 at 4:3 in a 1280 x 960 window: each
// white row has its fair share of the screen (4.8 rows), and where two rows meet at most two
// screen rows are blends. Plain nearest-neighbour (4 or 5 rows) or smoothing fail this.
TEST_P(WindowOnXvfb, StripesAt4By3AreSharpAndEven) {
  VirtualScreen screen(1400, 1050);
  ASSERT_TRUE(screen.Ready());
  std::vector<uint8_t> stripes(size_t(320) * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) stripes[size_t(y) * 320 + x] = uint8_t(y % 2);
  // colour 0 black, 1 white
  const std::string picture =
      dir_.Write("s.gif", MakeGif(320, 200, stripes, std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  Child viewer;
  const Window w = ShowUntilWaiting(screen, viewer, {"-vl", picture});   // in the 320 x 200 mode
  ASSERT_NE(w, 0u);
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(height, 960);
  double worst = 0;
  int mostBlended = 0;
  for (auto end = Clock::now() + Patience; Clock::now() < end;) {
    const ScreenImage shot = screen.Capture(x + 640, y, 1, 960);
    // white as the PC's palette gives it (its DAC has 6 bits a colour)
    int white = 1;
    for (int row = 0; row < 960; ++row) white = std::max(white, int(shot.Rgb[size_t(row) * 3 + 1]));
    auto brightness = [&](int row) { return shot.Rgb[size_t(row) * 3 + 1] / double(white); };
    // the white row r owns the screen rows whose centres lie between the black rows around it
    worst = 0;
    double total = 0;
    for (int r = 1; r + 1 < 200; r += 2) {
      double share = 0;
      for (int row = 0; row < 960; ++row) {
        const double centre = (row + 0.5) / 4.8;
        if (centre >= r - 0.5 && centre < r + 1.5) share += brightness(row);
      }
      worst = std::max(worst, std::abs(share - 4.8));
      total += share;
    }
    mostBlended = 0;
    for (int row = 0, run = 0; row < 960; ++row) {
      run = brightness(row) > 0 && brightness(row) < 1 ? run + 1 : 0;
      mostBlended = std::max(mostBlended, run);
    }
    if (total > 400 && worst <= 0.3 && mostBlended <= 2) break;   // shown, and right
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::printf("stripes at 1280 x 960: a white row's share at most %.3f rows from 4.8, at most %d blended rows\n", worst,
              mostBlended);
  EXPECT_LE(worst, 0.3);
  EXPECT_LE(mostBlended, 2);
}

// Starts the viewer's command in folder, which holds no GIF file, with standard error written to
// the file errors (not a terminal).
pid_t StartInFolderWithoutPictures(VirtualScreen& screen, const std::vector<std::string>& command,
                                   const std::string& folder, const std::string& errors) {
  FILE* file = std::fopen(errors.c_str(), "w");
  const std::string here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const pid_t pid = Start(command, screen.Name(), fileno(file));
  std::filesystem::current_path(here);
  std::fclose(file);
  return pid;
}

// Started with standard error not a terminal (as from a desktop menu) in a folder without
// pictures: the program's message comes in a box titled "viewer", and the status is unchanged.
TEST_P(WindowOnXvfb, WithoutATerminalTheEndingMessageComesInAMessageBox) {
  VirtualScreen screen(1024, 768);
  ASSERT_TRUE(screen.Ready());
  const std::string errors = dir_.Path() + "/stderr.txt";
  Child viewer;
  viewer.Pid = StartInFolderWithoutPictures(screen, Viewer({}), dir_.Path(), errors);
  Window box = 0;
  for (auto end = Clock::now() + Patience; Clock::now() < end && !box;
       std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    box = screen.WindowTitled("viewer");
  ASSERT_NE(box, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  EXPECT_EQ(waitpid(viewer.Pid, &status, WNOHANG), 0) << "the box waits for the person";
  screen.Close(box);
  EXPECT_EQ(viewer.Wait(), 2);
  EXPECT_EQ(ProgramLines(Lines(errors)), std::vector<std::string>{"no files found"});
}

// The same with the box turned off: nothing is shown, and the run ends by itself.
TEST_P(WindowOnXvfb, WithTheMessageBoxOffTheMessageStaysOnStandardError) {
  VirtualScreen screen(1024, 768);
  ASSERT_TRUE(screen.Ready());
  const std::string errors = dir_.Path() + "/stderr.txt";
  Child viewer;
  viewer.Pid = StartInFolderWithoutPictures(screen, Viewer({"--no-message-box"}), dir_.Path(), errors);
  EXPECT_EQ(viewer.Wait(), 2);
  EXPECT_EQ(ProgramLines(Lines(errors)), std::vector<std::string>{"no files found"});
}

// Voluntary context switches of the process over 10 s: how often it wakes while it waits.
long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

// Waiting for a key and in a slide-show delay the window sleeps until something happens: at most
// two wake-ups a second (a sleeping process's switches do not grow with the machine's load).
TEST_P(WindowOnXvfb, WaitingTheWindowSleepsInsteadOfPolling) {
  VirtualScreen screen(1024, 768);
  ASSERT_TRUE(screen.Ready());
  const std::string a = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  const std::string b = dir_.Write("b.gif", MakeGif(320, 200, Checkered(320, 200), 16));
  for (bool show : {false, true}) {
    SCOPED_TRACE(show ? "slide-show delay" : "key wait");
    const std::string trace = dir_.Path() + "/wake" + std::to_string(show) + ".txt";
    Child viewer;
    std::vector<std::string> args = {"--trace=" + trace};
    if (show) args.insert(args.end(), {"-k", "-w30000"});
    args.insert(args.end(), {a, b});
    viewer.Pid = Start(Viewer(args), screen.Name());
    ASSERT_NE(screen.AwaitWindow(viewer.Pid), 0u);
    for (auto end = Clock::now() + Patience; Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      const std::vector<std::string> lines = Lines(trace);
      if (std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("open ", 0) == 0; }) >=
          (show ? 2 : 1))
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));   // the pointer hidden, the frames settled
    const long before = VoluntarySwitches(viewer.Pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long woken = VoluntarySwitches(viewer.Pid) - before;
    std::printf("%s: %ld wake-ups in 10 s\n", show ? "slide-show delay" : "key wait", woken);
    EXPECT_LE(woken, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Binaries, WindowOnXvfb, testing::Values(VIEWER_BINARY, VIEWER186_BINARY),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param == VIEWER186_BINARY ? std::string("viewer186") : std::string("viewer");
                         });

}   // namespace
