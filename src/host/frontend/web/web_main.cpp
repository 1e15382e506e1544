// The page's module: the host's run with the program as its body, and the calls the page makes.
// The page gives the arguments one by one, then starts the run, which returns once the program
// has ended; keys arrive while it runs.
#include <emscripten.h>
#include <string>
#include <vector>

#include "host/frontend/live/window_layout.h"
#include "host/frontend/live/window_scale.h"
#include "host/frontend/web/web_front.h"
#include "host/options/key_help.h"
#include "shell/startup.h"

static std::vector<std::string> Arguments;

static void Program(int argc, char** argv) {
  ResetProgram();
  ProgramMain(argc, argv);
}

static std::vector<char*> ArgumentVector(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void viewer_arguments_clear() { Arguments.assign(1, "viewer"); }

EMSCRIPTEN_KEEPALIVE void viewer_argument(const char* text) { Arguments.emplace_back(text); }

// 0, or the usage error's status with its message sent to the page.
EMSCRIPTEN_KEEPALIVE int viewer_check() {
  std::vector<std::string> args = Arguments;
  std::vector<char*> argv = ArgumentVector(args);
  return WebCheckOptions(int(args.size()), argv.data());
}

// The program's exit status once it has ended.
EMSCRIPTEN_KEEPALIVE int viewer_run(const char* startDir) {
  std::vector<std::string> args = Arguments;
  std::vector<char*> argv = ArgumentVector(args);
  return WebRunProgram(int(args.size()), argv.data(), startDir, Program);
}

EMSCRIPTEN_KEEPALIVE int viewer_key_down(const char* code, int modifiers, int anyKey) {
  return WebKeyDown(code, modifiers, anyKey != 0);
}

// The key legend's tables as JSON.
EMSCRIPTEN_KEEPALIVE const char* viewer_key_help() {
  static const std::string json = KeyHelpJson();
  return json.c_str();
}

// The screen on the canvas enlarged (or made smaller) to width x height as the window draws it:
// RGB bytes, good until the next call.
EMSCRIPTEN_KEEPALIVE const uint8_t* viewer_view(int width, int height) {
  static ScreenImage view;
  SharpScale(Web.Image, width, height, view);
  return view.Rgb.data();
}

EMSCRIPTEN_KEEPALIVE int viewer_press(const char* name) { return WebPress(name); }

// Where the window would draw a mode of the given size in an output of the given size (whole:
// at a whole scale, as full screen does): four ints, x, y, width and height.
EMSCRIPTEN_KEEPALIVE const int* viewer_layout(int imageWidth, int imageHeight, int square, int outputWidth,
                                              int outputHeight, int whole) {
  static int rect[4];
  int viewWidth = 0, viewHeight = 0;
  WindowViewSize(imageWidth, imageHeight, square != 0, viewWidth, viewHeight);
  const WindowRect r = WindowContentRect(viewWidth, viewHeight, outputWidth, outputHeight, whole != 0);
  rect[0] = r.X;
  rect[1] = r.Y;
  rect[2] = r.W;
  rect[3] = r.H;
  return rect;
}
}
