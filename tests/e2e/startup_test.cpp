// Start-up exits through both executables: exact standard error and code, the text screen as the
// run found it, no block left allocated.
#include <string>
#include <vector>

#include "e2e/viewer_process.h"
#include "support/gif_fixtures.h"

namespace {

class StartupExit : public ViewerBinaryTest {};

struct Case {
  const char* Name;
  std::vector<std::string> HostArgs;
  std::vector<std::string> Args;
  std::string Stderr;
  bool ModeSet;   // the driver's own exit sets text mode 3 and puts the saved screen back
};

int Allocations(const ViewerResult& result) {
  int held = 0;
  for (const std::string& line : result.Trace) {
    bool alloc = line.find(" alloc ") != std::string::npos && line.find("-> fail") == std::string::npos;
    held += alloc ? 1 : line.rfind("xms free ", 0) == 0 || line.rfind("ems free ", 0) == 0 ? -1 : 0;
  }
  return held;
}

bool AnyModeSet(const ViewerResult& result) {
  for (const std::string& line : result.Trace)
    if (line.rfind("mode ", 0) == 0) return true;
  return false;
}

TEST_P(StartupExit, EachEndsWithItsMessageAndLeavesTheScreenAsItWas) {
  const Case cases[] = {
      {"no SuperVGA", {"--card=vga"}, {}, "SuperVGA not detected\n", false},
      {"card without modes", {"--card=trident"}, {}, "video card does not support mode 101\n", false},
      {"mode of the option missing", {"--card=ati"}, {"-vx"}, "video card does not support mode 105\n", false},
      {"no EMS manager", {"--ems=none"}, {"-me"}, "EMS memory not detected.  Try using the /mx switch.\n", false},
      {"no XMS driver", {"--xms=none"}, {}, "XMS memory not detected.  Try using the /me switch.\n", false},
      {"too little XMS", {"--xms=512"}, {}, "can't allocate enough XMS memory\ntry using the /me switch.\n", false},
      {"EMS manager refuses", {"--ems=256"}, {"-me"}, "unable to allocate 48 16K pages of EMS memory\n", true},
      {"slash as switch character",
       {"--switchar=/", "--card=ati"},
       {"/vx"},
       "video card does not support mode 105\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ViewerRun run = NewRun();
    run.HostArgs = c.HostArgs;
    run.Args = c.Args;
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(2, result.ExitCode);
    EXPECT_EQ(c.Stderr, result.Stderr);
    EXPECT_EQ(0, Allocations(result));
    EXPECT_EQ(c.ModeSet, AnyModeSet(result));

    // The same command line on a card without SuperVGA ends before anything is touched.
    ViewerRun reference = run;
    reference.HostArgs.push_back("--card=vga");
    ViewerResult untouched = RunViewer(reference);
    std::string screen = ReadTextFile(result.SnapshotDir + "/final.txt");
    EXPECT_FALSE(screen.empty());
    EXPECT_EQ(ReadTextFile(untouched.SnapshotDir + "/final.txt"), screen);
    if (c.ModeSet) continue;   // the restored screen has its cursor one row up: the text is compared
    ScreenImage got, want;
    ASSERT_EQ(PngResult::Ok, ReadPng(result.SnapshotDir + "/final.png", got));
    ASSERT_EQ(PngResult::Ok, ReadPng(untouched.SnapshotDir + "/final.png", want));
    EXPECT_TRUE(SameScreen(got, want));
  }
}

INSTANTIATE_FOR_BOTH_VIEWERS(StartupExit);

class BreakAfterStartup : public ViewerBinaryTest {};

// A picture on the screen and the viewer waiting for a key, then Ctrl-Break: code 0, the text
// screen the run found, and the block freed exactly once.
TEST_P(BreakAfterStartup, EndsWithCodeZeroTheTextScreenBackAndTheBlockFreedOnce) {
  for (const char* store : {"-mx", "-me"}) {
    SCOPED_TRACE(store);
    TempDir dir;
    std::vector<uint8_t> pixels(64 * 48);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 16);
    dir.Write("PIC.GIF", MakeGif(64, 48, pixels, 16));
    ViewerRun run = NewRun();
    run.WorkDir = dir.Path();
    run.Args = {store, "PIC.GIF"};
    run.Keys = "Break";
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ("", result.Stderr);
    EXPECT_TRUE(AnyModeSet(result));
    EXPECT_EQ(0, Allocations(result));
    int frees = 0;
    for (const std::string& line : result.Trace)
      frees += line.rfind("xms free ", 0) == 0 || line.rfind("ems free ", 0) == 0;
    EXPECT_EQ(1, frees);

    ViewerRun reference = run;
    reference.HostArgs.push_back("--card=vga");
    ViewerResult untouched = RunViewer(reference);
    std::string screen = ReadTextFile(result.SnapshotDir + "/final.txt");
    EXPECT_FALSE(screen.empty());
    EXPECT_EQ(ReadTextFile(untouched.SnapshotDir + "/final.txt"), screen);
  }
}

INSTANTIATE_FOR_BOTH_VIEWERS(BreakAfterStartup);

}   // namespace
