// The host's whole run in-process: a headless run never maps SDL2 (nor what it links), and a
// display that is named but cannot be opened is said in one line before the run goes headless.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "host/entry/host_main.h"
#include "pc/pc.h"
#include "shell/startup.h"
#include "support/gif_fixtures.h"
#include "support/host_run.h"
#include "support/temp_dir.h"

namespace {

// Looks through the kernel's list of this process's mappings, so the answer covers the whole
// process and not just the last run: a library mapped by an earlier test still counts. If the list
// cannot be opened, the loop reads nothing and the answer is false.
bool SdlMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libSDL2") != std::string::npos) return true;
  return false;
}

int RunHost(std::vector<std::string> args, std::string& errors) { return RunHostIn("", std::move(args), errors); }

// Clears what the surrounding desktop session may have set, so a test starts from a known state.
// The change is to the process's own environment and is not undone afterwards, so each test that
// depends on these variables calls this first.
void NoDisplayNamed() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
}

TEST(HostMain, AHeadlessRunMapsNoSdl) {
  if (SdlMapped()) GTEST_SKIP() << "SDL2 was mapped by an earlier test in this process; run this test alone";
  TempDir dir;
  const std::string picture = dir.Write("a.gif", MakeGif(8, 8, std::vector<uint8_t>(64, 1), 2));
  struct Case {
    const char* What;
    const char* Display;
    bool HeadlessOption;
  };
  const Case cases[] = {{"--headless with a display named", ":4242", true}, {"no display named", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Repeated for each case because setenv outlives the pass: without it the ":4242" of the first
    // case would still be named in the second.
    NoDisplayNamed();
    if (c.Display) setenv("DISPLAY", c.Display, 1);
    std::vector<std::string> args = {"-r", picture};
    if (c.HeadlessOption) args.insert(args.begin(), "--headless");
    std::string errors;
    EXPECT_EQ(RunHost(args, errors), 0);
    EXPECT_EQ(errors, "");
    EXPECT_FALSE(SdlMapped());
  }
}

TEST(HostMain, ANamedDisplayThatCannotBeOpenedIsSaidInOneLine) {
  TempDir dir;
  const std::string picture = dir.Write("a.gif", MakeGif(8, 8, std::vector<uint8_t>(64, 1), 2));
  NoDisplayNamed();
  setenv("DISPLAY", ":4242", 1);
  std::string errors;
  EXPECT_EQ(RunHost({"--trace=" + dir.Path() + "/trace.txt", "-r", picture}, errors), 0);
  const std::string start = "viewer: no display could be opened (", end = "); running headless\n";
  // The reason between the two fixed parts is left open, but must not be empty. Stopping here also
  // protects the substr from the end below, whose unsigned start would wrap around on a shorter
  // text.
  ASSERT_GT(errors.size(), start.size() + end.size()) << errors;
  EXPECT_EQ(errors.substr(0, start.size()), start) << errors;
  EXPECT_EQ(errors.substr(errors.size() - end.size()), end) << errors;
  // The expected end already holds one line break, so a count of 1 means the reason has none.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(dir.Read("trace.txt").find("exit 0"), std::string::npos);   // and the run went on
}

TEST(HostMain, ARecordingThatCannotBeWrittenIsAUsageError) {
  NoDisplayNamed();
  std::string errors;
  EXPECT_EQ(RunHost({"--record=/nonexistent/dir/keys.txt", "-r"}, errors), 64);
  // rfind from position 0 can match only at the very start, so this is a prefix check; the
  // system's reason after it is not compared.
  EXPECT_EQ(errors.rfind("viewer: --record: cannot write /nonexistent/dir/keys.txt: ", 0), 0u) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// Whatever the run throws ends it with one line and status 71, not an abort; the trace is
// closed with every line written before.
TEST(HostMain, AnExceptionFromTheRunIsOneLineAndStatus71) {
  NoDisplayNamed();
  struct Case {
    const char* What;
    void (*Program)(int, char**);
    std::string Said;
  };
  // In each body the comma runs PcTrace before the throw, so one line is already traced when the
  // run fails. The expected texts show a line break in the reason turned into a space, and 500
  // letters cut to 200 and "...".
  const Case cases[] = {
      {"memory", [](int, char**) { PcTrace("before"), throw std::bad_alloc(); },
       "viewer: out of memory; the run is ended\n"},
      {"a reason of two lines", [](int, char**) { PcTrace("before"), throw std::runtime_error("no\nway"); },
       "viewer: no way; the run is ended\n"},
      {"a long reason", [](int, char**) { PcTrace("before"), throw std::length_error(std::string(500, 'w')); },
       "viewer: " + std::string(200, 'w') + "...; the run is ended\n"},
      {"not an exception class", [](int, char**) { PcTrace("before"), throw 7; },
       "viewer: an unexpected error; the run is ended\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    std::string errors;
    EXPECT_EQ(HostFailed, RunHostIn("", {"--headless", "--trace=" + dir.Path() + "/trace.txt"}, errors, c.Program));
    EXPECT_EQ(c.Said, errors);
    // The whole file is compared, so this also shows that no exit line follows when the run ends
    // by an exception.
    EXPECT_EQ("before\n", dir.Read("trace.txt"));
  }
}

}   // namespace
