// The page's module: the host's run with the program as its body, and the calls the page makes.
// The page gives the arguments one by one, then starts the run, which returns once the program
// has ended; keys arrive while it runs.
#include <emscripten.h>
#include <string>
#include <vector>

#include "host/web_front.h"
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

EMSCRIPTEN_KEEPALIVE int viewer_key_down(const char* code, int modifiers) { return WebKeyDown(code, modifiers); }

EMSCRIPTEN_KEEPALIVE int viewer_press(const char* name) { return WebPress(name); }
}
