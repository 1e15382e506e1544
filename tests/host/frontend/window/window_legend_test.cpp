// The key legend: which keys show it, its lines for each screen, and where and how large the
// window draws it; and the folder a start from the desktop's menu lists.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "host/frontend/window/window_legend.h"
#include "host/frontend/window/window_start_folder.h"
#include "host/options/key_help.h"
#include "support/temp_dir.h"

namespace {

TEST(WindowLegend, KeysTheProgramHasNoUseForShowItAndNoOthers) {
  struct Case {
    int32_t Keycode;
    uint16_t Modifiers;
    bool Shows;
    const char* What;
  };
  const Case cases[] = {
      {SDLK_F1, 0, true, "F1"},
      {SDLK_F1, KMOD_LSHIFT, true, "Shift+F1"},
      {SDLK_F12, 0, false, "F12, which the console delivers"},
      {SDLK_UP, KMOD_LCTRL, true, "Ctrl+Up, which the console does not deliver"},
      {'1', KMOD_LCTRL, true, "Ctrl+1"},
      {SDLK_PAUSE, 0, true, "Pause without Ctrl"},
      {SDLK_SPACE, 0, false, "Space"},
      {'d', KMOD_LCTRL, false, "Ctrl-D"},
      {SDLK_ESCAPE, 0, false, "Esc"},
      {SDLK_PAUSE, KMOD_LCTRL, false, "Ctrl+Pause, the Break"},
      {SDLK_F4, KMOD_LALT, false, "Alt+F4, the desktop's"},
      {'x', KMOD_LGUI, false, "a key with the desktop key"},
      {SDLK_LSHIFT, KMOD_LSHIFT, false, "Shift alone"},
      {SDLK_LCTRL, KMOD_LCTRL, false, "Ctrl alone"},
      {SDLK_CAPSLOCK, 0, false, "Caps Lock"},
      {SDLK_NUMLOCKCLEAR, 0, false, "Num Lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    SDL_Keysym keysym{};
    keysym.sym = c.Keycode;
    keysym.mod = c.Modifiers;
    EXPECT_EQ(WindowLegendKey(keysym), c.Shows);
  }
}

TEST(WindowLegend, EachScreensLinesHoldItsKeysWithinTheWidth) {
  for (bool picker : {true, false}) {
    SCOPED_TRACE(picker ? "file list" : "viewing");
    const std::vector<std::string> lines = KeyLegendLines(picker, 60);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], picker ? "Keys in the file list:" : "Keys while viewing:");
    std::string all;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 60u) << line;
      all += line + "\n";
    }
    for (const KeyHelp& key : picker ? PickerKeyHelp() : ViewerKeyHelp())
      EXPECT_NE(all.find(key.Keys), std::string::npos) << key.Keys;
  }
}

// The white pixels' bounds: x, y, width, height.
std::vector<int> WhiteBounds(const ScreenImage& image) {
  int left = image.Width, top = image.Height, right = -1, bottom = -1;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const uint8_t* p = &image.Rgb[(size_t(y) * image.Width + x) * 3];
      if (p[0] != 255 || p[1] != 255 || p[2] != 255) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  return {left, top, right - left + 1, bottom - top + 1};
}

// Over a grey picture the legend is centred, its box darkens what is under it, and on a screen
// twice as large its characters are twice as large.
TEST(WindowLegend, IsDrawnCentredAtTheLargestWholeSizeThatFits) {
  std::vector<int> small;
  for (int factor : {1, 2}) {
    SCOPED_TRACE(factor);
    ScreenImage image;
    image.Width = 640 * factor;
    image.Height = 480 * factor;
    image.Rgb.assign(size_t(image.Width) * image.Height * 3, 200);
    WindowDrawLegend(image, false);
    const std::vector<int> text = WhiteBounds(image);
    ASSERT_GT(text[2], 0) << "nothing drawn";
    EXPECT_NEAR(text[0], image.Width - text[0] - text[2], 8 * factor) << "centred across";
    EXPECT_NEAR(text[1], image.Height - text[1] - text[3], 16 * factor) << "centred down";
    const uint8_t* underBox = &image.Rgb[(size_t(text[1]) * image.Width + text[0] - 1) * 3];
    EXPECT_EQ(underBox[0], 200 / 4) << "the picture darkened under the legend";
    EXPECT_EQ(image.Rgb[0], 200) << "the picture outside the legend untouched";
    if (factor == 1) small = text;
    else EXPECT_EQ(text[2], small[2] * 2);
  }
}

// The folder a run from the desktop entry changes into: the pictures folder only without program
// arguments and without a GIF file in the current folder.
TEST(DesktopStartFolder, ThePicturesFolderOnlyWithoutPicturesHere) {
  TempDir home;
  mkdir((home.Path() + "/Pictures").c_str(), 0755);
  const char* savedHome = std::getenv("HOME");
  const std::string oldHome = savedHome ? savedHome : "";
  setenv("HOME", home.Path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  struct Case {
    const char* What;
    const char* File;   // made in the current folder, or null
    std::vector<std::string> Args;
    bool Pictures;
  };
  const Case cases[] = {
      {"no GIF, no arguments", "notes.txt", {}, true},
      {"a GIF in upper case", "SUNSET.GIF", {}, false},
      {"a folder named like a GIF", "folder.gif/", {}, true},
      {"arguments", nullptr, {"-k"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir current;
    if (c.File && std::string(c.File).back() == '/') mkdir((current.Path() + "/" + c.File).c_str(), 0755);
    else if (c.File) current.Write(c.File, std::string("x"));
    ASSERT_EQ(chdir(current.Path().c_str()), 0);
    EXPECT_EQ(DesktopStartFolder(c.Args), c.Pictures ? home.Path() + "/Pictures" : "");
    ASSERT_EQ(chdir(here), 0);
  }
  if (savedHome) setenv("HOME", oldHome.c_str(), 1);
}

}   // namespace
