// Bad input and scarce resources, through both executables as processes: a key script that is a
// directory, never ends or is too long; a huge or unprintable value in a usage error; too few
// file descriptors to load libpng; too little memory for the PC. Each run says what went wrong in
// exactly one line on standard error and ends with its status, not by a signal, and leaves no
// file half written: the outputs folder holds exactly the files named, each whole, and the
// pictures' folder is as it was.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "e2e/viewer_process.h"
#include "host/script/key_script.h"
#include "support/gif_fixtures.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

#if defined(__SANITIZE_ADDRESS__)
#define VIEWER_ADDRESS_LIMITS 0   // the sanitizer's shadow memory takes more than any limit allows
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIEWER_ADDRESS_LIMITS 0
#endif
#endif
#ifndef VIEWER_ADDRESS_LIMITS
#define VIEWER_ADDRESS_LIMITS 1
#endif

namespace {

class BadInput : public ViewerBinaryTest {};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start) + " (no newline at the end)");
  return lines;
}

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& [name, sum] : dir.Listing()) names.push_back(name);
  return names;
}

// Every PNG the run left reads back whole.
void ExpectWholePictures(const TempDir& outputs) {
  for (const std::string& name : Names(outputs)) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
    ScreenImage image;
    EXPECT_EQ(PngResult::Ok, ReadPng(outputs.Path() + "/" + name, image)) << name << " is not whole";
  }
}

struct Case {
  const char* Name;
  std::vector<std::string> HostArgs;   // "KEYS/" at the start stands for the keys folder
  long DescriptorLimit = 0;
  std::string Stdin;   // piped to standard input when not empty
  int Status = 0;
  std::vector<std::string> Said;      // parts of the one line on standard error; none: nothing is said
  std::vector<std::string> Outputs;   // the outputs folder afterwards: the trace and the snapshots
};

std::string InKeys(const std::string& arg, const TempDir& keys) {
  const size_t at = arg.find("KEYS/");
  return at == std::string::npos ? arg : arg.substr(0, at) + keys.Path() + arg.substr(at + 4);
}

const std::string LongName(200000, 'q');
const std::string LongOption(100000, 'o');
const std::vector<std::string> ShownPicture = {"snapshots", "snapshots/0001.png", "snapshots/final.png",
                                               "snapshots/final.txt", "trace.txt"};

// clang-format off
const Case Cases[] = {
    {"a directory as the key script", {"--keys-file=KEYS/folder"}, 0, "", 64,
     {"viewer: bad value '", "' for --keys-file: expected a readable file; this one is a directory"}, {}},
    {"a key script that never ends", {"--keys-file=/dev/zero"}, 0, "", 64,
     {"viewer: bad value '/dev/zero' for --keys-file: expected a key script of at most 1048576 bytes;"}, {}},
    {"a key script one byte past the bound", {"--keys-file=KEYS/long.keys"}, 0, "", 64,
     {"expected a key script of at most 1048576 bytes; this file holds more"}, {}},
    {"a key script at the bound", {"--keys-file=KEYS/bound.keys"}, 0, "", 0, {}, ShownPicture},
    {"a key script from a pipe", {"--keys-file=/dev/stdin"}, 0, "# piped\nSpace\n", 0, {}, ShownPicture},
    {"a key name of 200000 bytes", {"--keys-file=KEYS/name.keys"}, 0, "", 64,
     {"expected a key script: unknown key '" + std::string(40, 'q') + "...' (the first 40 of 200000 bytes)"}, {}},
    {"an unknown option of 100000 bytes", {"--" + LongOption}, 0, "", 64,
     {"viewer: unknown option --'" + std::string(40, 'o') + "...' (the first 40 of 100000 bytes); see --help"}, {}},
    {"a value with a line break", {"--card=et\n4000\x01"}, 0, "", 64,
     {"viewer: bad value 'et\\n4000\\x01' for --card: expected one of"}, {}},
    // the snapshot folder is made before the trace is opened
    {"a trace path of 5000 bytes", {"--trace=/" + std::string(4999, 't')}, 0, "", 64,
     {"viewer: --trace: cannot write '/" + std::string(39, 't') + "...' (the first 40 of 5000 bytes): File name too long"},
     {"snapshots"}},
    // 0-2, the trace, the picture and the snapshot being written: no descriptor is left for libpng
    {"too few descriptors to load libpng", {}, 7, "", 74,
     {"/snapshots/0001.png: libpng16.so.16: cannot open shared object file: Too many open files"},
     {"snapshots", "snapshots/final.txt", "trace.txt"}},
};
// clang-format on

TEST_P(BadInput, EachIsOneLineAndAStatusWithNoHalfFile) {
  TempDir pictures, keys;
  pictures.Write("A.GIF", MakeGif(32, 20, std::vector<uint8_t>(32 * 20, 1), 2));
  keys.Write("folder/inside.keys", "Space\n");
  const std::string padding = "# a comment that fills the file up to the bound\n";
  std::string bound = "Space\n";
  while (bound.size() + padding.size() <= KeyScriptFileLimit) bound += padding;
  bound += std::string(KeyScriptFileLimit - bound.size() - 1, '#') + "\n";
  ASSERT_EQ(KeyScriptFileLimit, bound.size());
  keys.Write("bound.keys", bound);
  keys.Write("long.keys", bound + " ");
  keys.Write("name.keys", "Space " + LongName + " Esc\n");
  const auto picturesBefore = pictures.Listing();
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    ViewerRun run = NewRun();
    run.WorkDir = pictures.Path();
    for (const std::string& arg : c.HostArgs) run.HostArgs.push_back(InKeys(arg, keys));
    run.Args = {"-r", "A.GIF"};
    if (c.HostArgs.empty()) run.Keys = "Space";
    run.DescriptorLimit = c.DescriptorLimit;
    // a reader without a bound then fails in seconds rather than take the machine's memory
    if (VIEWER_ADDRESS_LIMITS) run.AddressSpaceLimit = long(1) << 30;
    run.PipeStdin = !c.Stdin.empty();
    run.Stdin = c.Stdin;
    const ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.Signal) << "ended by a signal; standard error: " << result.Stderr.substr(0, 400);
    EXPECT_EQ(c.Status, result.ExitCode);
    const std::vector<std::string> lines = Lines(result.Stderr);
    EXPECT_EQ(c.Said.empty() ? 0u : 1u, lines.size()) << result.Stderr.substr(0, 400);
    if (lines.size() == 1) {
      for (const std::string& part : c.Said) EXPECT_NE(std::string::npos, lines[0].find(part)) << lines[0];
      EXPECT_LT(lines[0].size(), 300u);
    }
    EXPECT_EQ(c.Outputs, Names(*result.Outputs));
    ExpectWholePictures(*result.Outputs);
    if (c.Status == 0) {
      EXPECT_EQ(1, TraceCount(result.Trace, "key Space"));
    }
    EXPECT_EQ(picturesBefore, pictures.Listing());
  }
}

// Memory the PC cannot get (its 4 MB of video memory beyond what the process may map) ends the
// run in one line and status 71, whichever allocation it was: limits from one the loader cannot
// start under to one the whole run fits in. The trace stays whole up to its last line.
TEST_P(BadInput, MemoryThatRunsOutEndsTheRunInOneLine) {
  if (!VIEWER_ADDRESS_LIMITS) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  TempDir pictures;
  pictures.Write("A.GIF", MakeGif(32, 20, std::vector<uint8_t>(32 * 20, 1), 2));
  int ended = 0, whole = 0;
  for (long megabytes = 4; megabytes <= 40; megabytes += 2) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    ViewerRun run = NewRun();
    run.WorkDir = pictures.Path();
    run.HostArgs = {"--vram=4096"};
    run.Args = {"-r", "A.GIF"};
    run.Keys = "Space";
    run.AddressSpaceLimit = megabytes << 20;
    const ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.Signal) << "ended by a signal; standard error: " << result.Stderr.substr(0, 400);
    if (result.ExitCode == 127) continue;   // the loader could not map the executable's libraries
    ExpectWholePictures(*result.Outputs);
    for (const auto& [name, sum] : result.Outputs->Listing())
      EXPECT_EQ(std::string::npos, name.find(".png.")) << "a temporary snapshot is left: " << name;
    const std::vector<std::string> lines = Lines(result.Stderr);
    if (result.ExitCode == 0) {
      ++whole;
      EXPECT_TRUE(lines.empty()) << result.Stderr;
    } else if (result.ExitCode == 74) {   // a snapshot could not get its memory; the run went on
      ASSERT_EQ(1u, lines.size()) << result.Stderr;
      EXPECT_EQ(0u, lines[0].find("viewer: --snapshots: cannot write ")) << lines[0];
    } else {
      ++ended;
      EXPECT_EQ(71, result.ExitCode);
      EXPECT_EQ((std::vector<std::string>{"viewer: out of memory; the run is ended"}), lines);
    }
    const std::string trace = result.Outputs->Read("trace.txt");
    if (!trace.empty()) {
      EXPECT_EQ('\n', trace.back()) << "the trace ends in the middle of a line";
    }
  }
  EXPECT_GT(ended, 0) << "no limit ran out of memory";
  EXPECT_GT(whole, 0) << "no limit let the run end well";
}

// With a display named but no descriptor left for SDL2 (0-2 and the trace hold them all), the
// run says the loader's reason in its first line and goes on headless; the picture cannot be
// opened either, which the program says on its own line.
TEST_P(BadInput, AnSdlThatCannotBeLoadedIsSaidWithTheLoadersReason) {
  TempDir pictures, trace;
  pictures.Write("A.GIF", MakeGif(32, 20, std::vector<uint8_t>(32 * 20, 1), 2));
  const char* display = std::getenv("DISPLAY");
  const std::string displayBefore = display ? display : "";
  setenv("DISPLAY", ":4242", 1);
  ViewerRun run = NewRun();
  run.Headless = false;
  run.WorkDir = pictures.Path();
  run.HostArgs = {"--trace=" + trace.Path() + "/trace.txt", "--no-message-box"};
  run.Args = {"-r", "A.GIF"};
  run.DescriptorLimit = 4;
  const ViewerResult result = RunViewer(run);
  if (display) {
    setenv("DISPLAY", displayBefore.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  EXPECT_EQ(0, result.Signal);
  const std::vector<std::string> lines = Lines(result.Stderr);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(
      "viewer: no display could be opened (libSDL2-2.0.so.0: cannot open shared object file: Too many "
      "open files); running headless",
      lines[0]);
}

}   // namespace

INSTANTIATE_FOR_BOTH_VIEWERS(BadInput);
