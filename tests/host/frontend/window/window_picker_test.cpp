// The file picker in a window on SDL's offscreen driver, driven by keys typed on the keyboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/frontend/headless/headless.h"
#include "host/frontend/window/sdl_library.h"
#include "host/frontend/window/window.h"
#include "shell/startup.h"
#include "support/gif_fixtures.h"
#include "support/temp_dir.h"

namespace {

void Type(int32_t keycode) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = keycode;
  Sdl.PushEvent(&event);
}

// Down, Space and Enter pick and play the second name; Esc in the viewer comes back to the
// picker, and Esc there ends the program through its own exit.
TEST(WindowPicker, KeysFromTheKeyboardPickPlayAndEnd) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  TempDir disk;
  for (const char* name : {"A.GIF", "B.GIF", "C.GIF"}) disk.Write(name, MakeGif(8, 4, std::vector<uint8_t>(32, 1), 4));
  HeadlessReset();
  std::vector<std::string> trace;
  std::string errors;
  Headless.TraceLines = &trace;
  Headless.ErrorText = &errors;
  WindowOptions options;
  options.Scale = 1;
  options.MessageBox = false;   // a box would wait for a person; it is tested on Xvfb
  std::string reason;
  ASSERT_EQ(WindowOpenResult::Opened, WindowOpen(options, reason)) << reason;
  for (int32_t key : {SDLK_DOWN, SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_ESCAPE}) Type(key);
  PcConfig config;
  config.StartDir = disk.Path();
  bool flushed = false;
  int code = RunWindow(
      config,
      [] {
        char name[] = "VIEWER";
        char* argv[] = {name, nullptr};
        ProgramMain(1, argv);
      },
      flushed);
  EXPECT_EQ(0, code);
  EXPECT_TRUE(flushed) << "ended by the picker's Esc, not by a break";
  std::vector<std::string> keys, opened;
  for (const std::string& line : trace) {
    if (line.rfind("key ", 0) == 0) keys.push_back(line);
    if (line.rfind("open ", 0) == 0 && line.find(" ok") != std::string::npos) opened.push_back(line);
  }
  EXPECT_EQ((std::vector<std::string>{"key Down", "key Space", "key Enter", "key Esc", "key Esc"}), keys);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ("open B.gif ok", opened[0]);
  EXPECT_EQ("exit 0", trace.back());
  Headless.TraceLines = nullptr;
  Headless.ErrorText = nullptr;
}

}   // namespace
