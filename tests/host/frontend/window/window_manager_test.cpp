// Both executables in a window on Xvfb under the window managers people use (openbox, i3, icewm)
// and under none: full screen as large as the 4:3 shape fits, a window minimised across a mode
// change, the frame after full screen and back, the capture notice's end, the key legend, a
// start from the desktop's menu in a home folder, and the title's long name of the file shown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/frontend/window/window_xvfb.h"

namespace {

using namespace window_xvfb;

const char* const Managers[] = {"openbox", "i3", "icewm"};

class WindowManagers : public WindowOnXvfb {
 protected:
  // Starts the viewer with snapshots in shots and waits for its window and its first wait for a
  // key; the window, 0 when that never came.
  Window StartWaiting(VirtualScreen& screen, Child& viewer, const TempDir& shots, std::vector<std::string> args) {
    args.insert(args.begin(), "--snapshots=" + shots.Path());
    viewer.Pid = Start(Viewer(args), screen.Name());
    const Window w = screen.AwaitWindow(viewer.Pid);
    return w != 0 && AwaitFile(shots.Path() + "/0001.png") ? w : 0;
  }
};

// The number of trace lines that start with the text.
int LinesStarting(const std::string& trace, const std::string& start) {
  const std::vector<std::string> lines = Lines(trace);
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

// What the screen shows, looked at until it is the same twice 100 ms apart (a frame in progress
// or a late one is waited out).
ScreenImage SteadyCapture(VirtualScreen& screen, int x, int y, int width, int height) {
  ScreenImage last = screen.Capture(x, y, width, height);
  for (auto end = Clock::now() + Patience; Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ScreenImage now = screen.Capture(x, y, width, height);
    if (now.Rgb == last.Rgb) return now;
    last = std::move(now);
  }
  return last;
}

// Full screen shows the picture at the largest 4:3 size the screen holds, centred, with the sharp
// enlargement: as large as a maximised window or larger, not only a whole multiple of the mode.
TEST_P(WindowManagers, FullScreenShowsThePictureAsLargeAsItsShapeFits) {
  const std::string picture = dir_.Write("big.gif", MakeGif(1024, 768, Checkered(1024, 768), 16));
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
    for (const std::string manager : {"", "openbox", "i3", "icewm"}) {
      SCOPED_TRACE(testing::Message() << width << " x " << height << " under " << (manager.empty() ? "none" : manager));
      if (!manager.empty() && !Installed(manager.c_str())) {
        std::printf("%s is not installed (scripts/setup installs it)\n", manager.c_str());
        continue;
      }
      VirtualScreen screen(width, height, manager);
      ASSERT_TRUE(screen.Ready());
      TempDir shots;
      Child viewer;
      const Window w = StartWaiting(screen, viewer, shots, {"--fullscreen", picture});
      ASSERT_NE(w, 0u);
      const int shownWidth = height * 4 / 3;
      const std::vector<int> wanted = {(width - shownWidth) / 2, 0, shownWidth, height};
      std::vector<int> lit;
      for (auto end = Clock::now() + Patience; Clock::now() < end && lit != wanted;
           std::this_thread::sleep_for(std::chrono::milliseconds(50)))
        lit = LitBounds(screen.Capture(0, 0, width, height));
      EXPECT_EQ(lit, wanted);
    }
  }
}

// Minimised while a slide show changes to a mode of another size, the window comes back where it
// was: sized for the new mode around the same centre, not in a corner.
TEST_P(WindowManagers, AWindowMinimisedAcrossAModeChangeComesBackInItsPlace) {
  const std::string a = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  const std::string b = dir_.Write("b.gif", MakeGif(1024, 768, Checkered(1024, 768), 16));
  for (const std::string manager : {"openbox", "icewm"}) {   // i3 has no minimised windows
    SCOPED_TRACE(manager);
    if (!Installed(manager.c_str())) continue;
    VirtualScreen screen(1920, 1080, manager);
    ASSERT_TRUE(screen.Ready());
    const std::string trace = dir_.Path() + "/" + manager + ".txt";
    Child viewer;
    viewer.Pid = Start(Viewer({"--trace=" + trace, "-k", "-w600", a, b}), screen.Name());
    const Window w = screen.AwaitWindow(viewer.Pid);
    ASSERT_NE(w, 0u);
    int x = 0, y = 0, width = 0, height = 0;
    for (auto end = Clock::now() + Patience; Clock::now() < end && width != 1280;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
      screen.Geometry(w, x, y, width, height);
    ASSERT_EQ(width, 1280) << "640 x 480 at scale 2";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));   // placed and settled
    ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
    const int modesBefore = LinesStarting(trace, "mode ");
    screen.Minimise(w);
    for (auto end = Clock::now() + Patience; Clock::now() < end && screen.Viewable(w);)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(screen.Viewable(w));
    // the second picture's mode is set while the window is minimised
    for (auto end = Clock::now() + Patience; Clock::now() < end && LinesStarting(trace, "mode ") == modesBefore;)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(LinesStarting(trace, "mode "), modesBefore);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen.Activate(w);
    int bx = 0, by = 0, bw = 0, bh = 0;
    for (auto end = Clock::now() + Patience; Clock::now() < end && bw != 1024;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
      if (screen.Viewable(w)) screen.Geometry(w, bx, by, bw, bh);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));   // a late move would show now
    ASSERT_TRUE(screen.Geometry(w, bx, by, bw, bh));
    std::printf("%s: %d x %d at (%d, %d), back as %d x %d at (%d, %d)\n", manager.c_str(), width, height, x, y, bw, bh,
                bx, by);
    EXPECT_EQ(bw, 1024);
    EXPECT_EQ(bh, 768);
    EXPECT_NEAR(bx + bw / 2, x + width / 2, 1);
    EXPECT_NEAR(by + bh / 2, y + height / 2, 1);
  }
}

// Full screen and back twice leaves the window in the frame it had: title bar and borders, the
// inside at the same place in it.
TEST_P(WindowManagers, FullScreenAndBackTwiceKeepsTheFrame) {
  const std::string picture = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  for (const std::string manager : Managers) {
    SCOPED_TRACE(manager);
    if (!Installed(manager.c_str())) continue;
    VirtualScreen screen(1366, 768, manager);
    ASSERT_TRUE(screen.Ready());
    TempDir shots;
    Child viewer;
    const Window w = StartWaiting(screen, viewer, shots, {picture});
    ASSERT_NE(w, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::pair<int, int> inFrame = screen.PlaceInFrame(w);
    const std::vector<long> extents = screen.FrameExtents(w);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
    EXPECT_GT(inFrame.second, 0) << "a title bar or border above the window";
    for (int round = 1; round <= 2; ++round) {
      for (bool full : {true, false}) {
        screen.PressAltEnter(w);
        int fx = 0, fy = 0, fw = 0, fh = 0;
        for (auto end = Clock::now() + Patience; Clock::now() < end;) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          screen.Geometry(w, fx, fy, fw, fh);
          if (full ? fw == 1366 && fh == 768 : fw == width && fh == height) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("%s: inside at (%d, %d) of its frame, after two round trips (%d, %d)\n", manager.c_str(), inFrame.first,
                inFrame.second, screen.PlaceInFrame(w).first, screen.PlaceInFrame(w).second);
    EXPECT_EQ(screen.PlaceInFrame(w), inFrame);
    EXPECT_EQ(screen.FrameExtents(w), extents);
  }
}

// Ctrl+F5, the capture key desktops leave alone, saves the screen; the title's "saved NAME" goes
// back to the mode after two seconds with no input at all, and the key never reaches the program.
TEST_P(WindowManagers, TheCaptureNoticeEndsAfterTwoSecondsWithoutInput) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
  const std::string picture = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  VirtualScreen screen(1366, 768, "openbox");
  ASSERT_TRUE(screen.Ready());
  TempDir shots;
  const std::string trace = dir_.Path() + "/trace.txt";
  Child viewer;
  const Window w = StartWaiting(screen, viewer, shots, {"--trace=" + trace, picture});
  ASSERT_NE(w, 0u);
  const std::string modeTitle = "a.gif \u2014 viewer \u2014 640 \u00d7 480, 256 colours";
  ASSERT_TRUE(AwaitTitle(screen, w, modeTitle));
  const std::map<std::string, std::string> before = FolderListing(shots.Path());
  screen.PressWith(w, XK_Control_L, XK_F5, ControlMask);
  const std::string saved = AwaitNewFile(shots.Path(), before);
  ASSERT_EQ(saved.rfind("viewer-", 0), 0u) << saved;
  ASSERT_TRUE(AwaitTitle(screen, w, "saved " + saved));
  const auto shown = Clock::now();
  EXPECT_TRUE(AwaitTitle(screen, w, modeTitle));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown).count();
  std::printf("the notice went after %lld ms\n", static_cast<long long>(ms));
  EXPECT_GE(ms, 1500);
  viewer.Kill();
  EXPECT_EQ(LinesStarting(trace, "key "), 0) << "Ctrl+F5 went to the program";
}

// A key the program has no use for (F1, Ctrl+Up) shows the key legend over the picture without
// reaching the program; the next key takes it away, and is the program's when it is one of its
// keys (Space: the next picture).
TEST_P(WindowManagers, AKeyTheProgramDoesNotUseShowsTheLegendUntilTheNextKey) {
  VirtualScreen screen(1366, 768);
  ASSERT_TRUE(screen.Ready());
  const std::string a = dir_.Write("a.gif", MakeGif(640, 480, Checkered(640, 480), 16));
  const std::string b = dir_.Write("b.gif", MakeGif(640, 480, std::vector<uint8_t>(640 * 480, 4), 16));
  TempDir shots;
  const std::string trace = dir_.Path() + "/trace.txt";
  Child viewer;
  const Window w = StartWaiting(screen, viewer, shots, {"--trace=" + trace, a, b});
  ASSERT_NE(w, 0u);
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(screen.Geometry(w, x, y, width, height));
  const ScreenImage plain = SteadyCapture(screen, x, y, width, height);
  screen.Press(w, XK_F1);
  const ScreenImage legend = SteadyCapture(screen, x, y, width, height);
  EXPECT_NE(legend.Rgb, plain.Rgb) << "no legend";
  // white characters on the darkened picture: the legend has pixels the picture has not
  int white = 0;
  for (size_t i = 0; i + 2 < legend.Rgb.size(); i += 3)
    white += legend.Rgb[i] == 255 && legend.Rgb[i + 1] == 255 && legend.Rgb[i + 2] == 255;
  EXPECT_GT(white, 1000);
  screen.Press(w, XK_F1);
  EXPECT_EQ(SteadyCapture(screen, x, y, width, height).Rgb, plain.Rgb) << "the legend stayed";
  screen.PressWith(w, XK_Control_L, XK_Up, ControlMask);
  EXPECT_NE(SteadyCapture(screen, x, y, width, height).Rgb, plain.Rgb) << "no legend";
  screen.Press(w, XK_space);
  ASSERT_TRUE(AwaitFile(shots.Path() + "/0002.png"));
  // the second picture is one colour: shown plain, every pixel is the first one's
  const ScreenImage second = SteadyCapture(screen, x, y, width, height);
  size_t differing = 0;
  for (size_t i = 0; i < second.Rgb.size(); ++i) differing += second.Rgb[i] != second.Rgb[i % 3];
  EXPECT_EQ(differing, 0u) << "the legend stayed over the second picture";
  viewer.Kill();
  const std::vector<std::string> keys = [&] {
    std::vector<std::string> read;
    for (const std::string& line : Lines(trace))
      if (line.rfind("key ", 0) == 0) read.push_back(line);
    return read;
  }();
  EXPECT_EQ(keys, std::vector<std::string>{"key Space"});
}

// Started as the desktop entry starts it (no file, the home folder, standard error not a
// terminal), the viewer lists the person's pictures folder: XDG_PICTURES_DIR when user-dirs.dirs
// names one, else ~/Pictures. Without --desktop the same start ends with "no files found".
TEST_P(WindowManagers, AStartFromTheMenuInAHomeFolderListsThePicturesFolder) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
  struct Case {
    const char* What;
    const char* Folder;     // the pictures folder, inside home
    const char* UserDirs;   // .config/user-dirs.dirs, or null
    bool Desktop;
    const char* Listed;   // a DOS name the file list shows; null: the run ends with 2
  };
  const Case cases[] = {
      {"~/Pictures", "Pictures", nullptr, true, "SUNSET~1"},
      {"XDG_PICTURES_DIR", "Bilder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", true, "SUNSET~1"},
      {"without --desktop", "Pictures", nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir home, shots;
    mkdir((home.Path() + "/" + c.Folder).c_str(), 0755);
    home.Write(std::string(c.Folder) + "/Sunset at the beach.gif", MakeGif(64, 48, Checkered(64, 48), 16));
    home.Write("notes.txt", std::string("no pictures here"));
    if (c.UserDirs) {
      mkdir((home.Path() + "/.config").c_str(), 0755);
      home.Write(".config/user-dirs.dirs", std::string(c.UserDirs));
    }
    VirtualScreen screen(1366, 768, "openbox");
    ASSERT_TRUE(screen.Ready());
    const std::string errors = shots.Path() + "/stderr.txt";
    FILE* errorFile = std::fopen(errors.c_str(), "w");
    std::vector<std::string> args = {"--snapshots=" + shots.Path(), "--no-message-box"};
    if (c.Desktop) args.push_back("--desktop");
    Child viewer;
    viewer.Pid = StartAtHome(Viewer(args), screen.Name(), home.Path(), fileno(errorFile));
    std::fclose(errorFile);
    if (!c.Listed) {
      EXPECT_EQ(viewer.Wait(), 2);
      EXPECT_EQ(ProgramLines(Lines(errors)), std::vector<std::string>{"no files found"});
      continue;
    }
    ASSERT_NE(screen.AwaitWindow(viewer.Pid), 0u);
    ASSERT_TRUE(AwaitFile(shots.Path() + "/0001.txt"));
    const std::vector<std::string> rows = Lines(shots.Path() + "/0001.txt");
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [&](const std::string& row) { return row.find(c.Listed) != std::string::npos; }))
        << rows.size() << " rows";
  }
}

// Waits until the window's title starts with text.
bool AwaitTitleStarting(VirtualScreen& screen, Window w, const std::string& text) {
  for (auto end = Clock::now() + Patience; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(20)))
    if (screen.Title(w).rfind(text, 0) == 0) return true;
  return false;
}

// A picture of one colour (0xFF0000 red ...), so that a snapshot tells which picture it shows.
std::vector<uint8_t> OneColour(uint32_t colour) {
  const std::vector<uint8_t> palette = {0, 0, 0, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
  return MakeGif(640, 480, std::vector<uint8_t>(640 * 480, 1), palette);
}

// The title names the file on the screen by its host name, before the mode: in the file list the
// name under the highlight, in a preview and in the viewer the picture shown, through R and
// Delete (a deleted picture keeps its name while it is shown). Which picture a screen shows is
// read from its snapshot's colour.
TEST_P(WindowManagers, TheTitleNamesTheFileOnTheScreenByItsLongName) {
  const std::map<uint32_t, std::string> names = {
      {0xFF0000, "animation one.gif"}, {0x00FF00, "animation two.gif"}, {0x0000FF, "Sunset at the beach.gif"}};
  struct Step {
    KeySym Key;
    unsigned Mask;
    const char* Name;   // the name under the highlight; null: the picture shown
  };
  // clang-format off
  const Step steps[] = {
      {0, 0, "animation one.gif"},                  // the file list as it starts
      {XK_Down, 0, "animation two.gif"},
      {XK_p, 0, nullptr},                           // the preview
      {XK_n, 0, "animation two.gif"},               // back in the list
      {XK_space, 0, "Sunset at the beach.gif"},     // two picked
      {XK_space, 0, "Sunset at the beach.gif"},     // and the sunset
      {XK_Return, 0, nullptr},
      {XK_space, 0, nullptr},
      {XK_r, 0, nullptr},
      {XK_space, 0, nullptr},
      {XK_d, ControlMask, nullptr},                 // the question
      {XK_y, 0, nullptr},                           // deleted, still shown
      {XK_space, 0, nullptr},
  };
  // clang-format on
  const char* const Dash = " \u2014 viewer \u2014 ";
  for (const char* manager : {"openbox", "i3"}) {
    SCOPED_TRACE(manager);
    if (!Installed(manager)) {
      std::printf("%s is not installed (scripts/setup installs it)\n", manager);
      continue;
    }
    TempDir pictures, shots;
    for (const auto& [colour, name] : names) pictures.Write(name, OneColour(colour));
    VirtualScreen screen(1366, 768, manager);
    ASSERT_TRUE(screen.Ready());
    Child viewer;
    const Window w = StartWaiting(screen, viewer, shots, {"-d", pictures.Path()});
    ASSERT_NE(w, 0u);
    int snapshot = 0;
    for (const Step& step : steps) {
      if (step.Key == XK_d) screen.PressWith(w, XK_Control_L, XK_d, ControlMask);
      else if (step.Key != 0) screen.Press(w, step.Key);
      char file[16];
      std::snprintf(file, sizeof file, "/%04d", ++snapshot);
      SCOPED_TRACE(testing::Message() << "snapshot " << file + 1);
      ASSERT_TRUE(AwaitFile(shots.Path() + file + ".png"));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));   // written whole
      ScreenImage image;
      ASSERT_EQ(ReadPng(shots.Path() + file + ".png", image), PngResult::Ok);
      // the text screen's title is whole; a picture's ends in its mode's colours
      std::string title;
      if (step.Name) {
        title = std::string(step.Name) + Dash + "text 80 \u00d7 25";
      } else {
        const uint8_t* centre = &image.Rgb[3 * (size_t(image.Height / 2 * image.Width) + size_t(image.Width / 2))];
        const uint32_t colour =
            (centre[0] > 128 ? 0xFF0000u : 0) | (centre[1] > 128 ? 0x00FF00u : 0) | (centre[2] > 128 ? 0x0000FFu : 0);
        ASSERT_EQ(names.count(colour), 1u) << std::hex << colour;
        title =
            names.at(colour) + Dash + std::to_string(image.Width) + " \u00d7 " + std::to_string(image.Height) + ", ";
      }
      EXPECT_TRUE(AwaitTitleStarting(screen, w, title))
          << "the title is \"" << screen.Title(w) << "\", not \"" << title << "\"";
    }
    viewer.Kill();
  }
}

INSTANTIATE_TEST_SUITE_P(Binaries, WindowManagers, testing::Values(VIEWER_BINARY, VIEWER186_BINARY),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param == VIEWER186_BINARY ? std::string("viewer186") : std::string("viewer");
                         });

}   // namespace
