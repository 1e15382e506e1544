// The host's side of a process run: --help, usage errors and how a run ends, for both executables.
#include <algorithm>

#include "e2e/viewer_process.h"

namespace {

class HostProcess : public ViewerBinaryTest {};

TEST_P(HostProcess, HelpListsHostOptionsProgramOptionsAndKeys) {
  ViewerRun run = NewRun();
  run.Headless = false;
  run.HostArgs = {"--help"};
  ViewerResult result = RunViewer(run);
  EXPECT_EQ(result.ExitCode, 0);
  for (const char* word : {"--card=NAME", "--vram=KB", "--xms=KB", "--ems=KB", "--switchar=C",
                           "--headless", "--keys=SCRIPT", "--keys-file=FILE", "--snapshots=DIR",
                           "--trace=FILE", "--scale=N", "--fullscreen", "-k", "-w N", "Ctrl-D", "Backspace"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(result.Stdout.find(word), std::string::npos);
  }
  EXPECT_TRUE(result.Stderr.empty()) << result.Stderr;
}

TEST_P(HostProcess, UsageErrorsNameTheOptionExit64AndStartNothing) {
  struct Case {
    std::string Arg;
    std::string Expected;   // part of the one-line message
  };
  const Case cases[] = {
      {"--nonsense", "unknown option --nonsense; see --help"},
      {"--card=foo", "--card: expected one of et4000"},
      {"--vram=abc", "--vram: expected 256, 512"},
      {"--xms=-1", "--xms: expected a size in KB"},
      {"--switchar=ab", "--switchar: expected one printable character"},
      {"--scale=0", "--scale: expected a whole number"},
      {"--keys=Space Foo", "unknown key 'Foo'"},
      {"--card", "--card needs a value"},
      {"--trace=/nonexistent/dir/trace.txt", "--trace: cannot write /nonexistent/dir/trace.txt"},
      {"--snapshots=/etc/passwd/shots", "--snapshots: cannot create the directory /etc/passwd/shots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arg);
    ViewerRun run = NewRun();
    run.HostArgs = {c.Arg};
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(result.ExitCode, 64);
    EXPECT_NE(result.Stderr.find(c.Expected), std::string::npos) << result.Stderr;
    EXPECT_EQ(std::count(result.Stderr.begin(), result.Stderr.end(), '\n'), 1) << result.Stderr;
    EXPECT_TRUE(result.Trace.empty());                       // the program never started
    EXPECT_FALSE(FileExists(result.SnapshotDir + "/final.png"));
  }
}

TEST_P(HostProcess, ARunEndsWithTheExitLineAndAFinalSnapshot) {
  TempDir empty;
  ViewerRun run = NewRun();
  run.WorkDir = empty.Path();
  ViewerResult result = RunViewer(run);
  ASSERT_FALSE(result.Trace.empty());
  EXPECT_EQ(result.Trace.back().rfind("exit ", 0), 0u) << result.Trace.back();
  EXPECT_EQ(result.Trace.back(), "exit " + std::to_string(result.ExitCode));
  ScreenImage screen;
  EXPECT_EQ(ReadPng(result.SnapshotDir + "/final.png", screen), PngOk);
  EXPECT_GT(screen.Width, 0);
}

INSTANTIATE_FOR_BOTH_VIEWERS(HostProcess);

}  // namespace
