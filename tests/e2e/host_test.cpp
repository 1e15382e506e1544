// The host's side of a process run: --help, usage errors and how a run ends, for both executables.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "e2e/viewer_process.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

class HostProcess : public ViewerBinaryTest {};

TEST_P(HostProcess, HelpListsHostOptionsProgramOptionsAndKeys) {
  ViewerRun run = NewRun();
  run.Headless = false;
  run.HostArgs = {"--help"};
  ViewerResult result = RunViewer(run);
  EXPECT_EQ(result.ExitCode, 0);
  for (const char* word : {"--card=NAME", "--vram=KB", "--xms=KB", "--ems=KB", "--switchar=C", "--headless",
                           "--keys=SCRIPT", "--keys-file=FILE", "--snapshots=DIR", "--trace=FILE", "--scale=N",
                           "--fullscreen", "-k", "-w N", "Ctrl-D", "Backspace"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(result.Stdout.find(word), std::string::npos);
  }
  EXPECT_TRUE(result.Stderr.empty()) << result.Stderr;
}

// --version prints the version alone and starts nothing; a host option after a program argument
// is the program's, with one line on standard error.
TEST_P(HostProcess, VersionAndALateHostOptionSayOneLine) {
  ViewerRun version = NewRun();
  version.Headless = false;
  version.HostArgs = {"--version"};
  const ViewerResult shown = RunViewer(version);
  EXPECT_EQ(shown.ExitCode, 0);
  EXPECT_EQ(shown.Stdout.rfind("viewer 1.", 0), 0u) << shown.Stdout;
  EXPECT_EQ(std::count(shown.Stdout.begin(), shown.Stdout.end(), '\n'), 1);
  EXPECT_TRUE(shown.Stderr.empty()) << shown.Stderr;

  TempDir dir;
  const std::string picture = dir.Write("a.gif", MakeGif(8, 8, std::vector<uint8_t>(64, 1), 2));
  ViewerRun late = NewRun();
  late.Args = {"-r", "--scale=2", picture};
  const ViewerResult ran = RunViewer(late);
  EXPECT_EQ(ran.ExitCode, 0);
  EXPECT_EQ(ran.Stderr,
            "viewer: warning: --scale=2 comes after the program argument -r, so it goes to the program; host options "
            "come first\n");
}

// libpng is mapped only by a run that writes a PNG: the loader's list of the libraries it maps
// names it for a run with snapshots and not for one without.
TEST_P(HostProcess, OnlyARunThatWritesAPictureMapsLibpng) {
  TempDir dir;
  const std::string picture = dir.Write("a.gif", MakeGif(8, 8, std::vector<uint8_t>(64, 1), 2));
  setenv("LD_DEBUG", "libs", 1);
  ViewerRun plain = NewRun();
  plain.Headless = false;
  plain.HostArgs = {"--headless"};
  plain.Args = {"-r", picture};
  ViewerResult without = RunViewer(plain);
  ViewerRun snapshots = NewRun();
  snapshots.Args = {"-r", picture};
  ViewerResult with = RunViewer(snapshots);
  unsetenv("LD_DEBUG");
  EXPECT_EQ(without.ExitCode, 0);
  EXPECT_EQ(with.ExitCode, 0);
  ASSERT_NE(without.Stderr.find("libc.so"), std::string::npos) << "the loader listed nothing";
  EXPECT_EQ(without.Stderr.find("libpng"), std::string::npos);
  EXPECT_NE(with.Stderr.find("libpng"), std::string::npos);
  EXPECT_TRUE(FileExists(with.SnapshotDir + "/0001.png"));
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
    EXPECT_TRUE(result.Trace.empty());   // the program never started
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
  EXPECT_EQ(ReadPng(result.SnapshotDir + "/final.png", screen), PngResult::Ok);
  EXPECT_GT(screen.Width, 0);
}

// Two small pictures in a folder of their own, to step through with keys.
struct TwoPictures {
  TempDir Dir;
  TwoPictures() {
    Dir.Write("a.gif", MakeGif(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, 4));
    Dir.Write("b.gif", MakeGif(2, 2, {1, 1, 0, 1}, 2));
  }
};

// The numbered snapshots a run wrote: 0001.png, 0002.png, ... up to the first one missing.
int Snapshots(const ViewerResult& result) {
  int count = 0;
  for (char name[16];; ++count) {
    std::snprintf(name, sizeof name, "/%04d.png", count + 1);
    if (!FileExists(result.SnapshotDir + name)) return count;
  }
}

TEST_P(HostProcess, AKeysFileDrivesTheRunExactlyAsTheSameKeysOnTheCommandLine) {
  TwoPictures pictures;
  std::string keysFile = pictures.Dir.Write("keys.txt", "# step to b, then end the list\nSpace\n\n# last\nSpace\n");
  ViewerRun onCommandLine = NewRun();
  onCommandLine.WorkDir = pictures.Dir.Path();
  onCommandLine.Args = {"-r", "a.gif", "b.gif"};
  onCommandLine.Keys = "Space Space";
  ViewerRun fromFile = onCommandLine;
  fromFile.Keys = "";
  fromFile.HostArgs = {"--keys-file=" + keysFile};

  ViewerResult a = RunViewer(onCommandLine), b = RunViewer(fromFile);
  EXPECT_EQ(a.ExitCode, 0);
  EXPECT_EQ(TraceCount(a.Trace, "key Space"), 2);
  EXPECT_EQ(a.Trace, b.Trace);
  EXPECT_EQ(a.ExitCode, b.ExitCode);
  // one snapshot for each time the program waited for a key: after a, after b
  EXPECT_EQ(Snapshots(a), 2);
  EXPECT_EQ(Snapshots(a), Snapshots(b));
  for (const char* name : {"0001", "0002", "final"}) {
    SCOPED_TRACE(name);
    ScreenImage fromA, fromB;
    ASSERT_EQ(ReadPng(a.SnapshotDir + "/" + name + ".png", fromA), PngResult::Ok);
    ASSERT_EQ(ReadPng(b.SnapshotDir + "/" + name + ".png", fromB), PngResult::Ok);
    EXPECT_TRUE(SameScreen(fromA, fromB));
  }
}

TEST_P(HostProcess, AProcessRunMatchesTheSameRunInProcess) {
  TwoPictures pictures;
  ViewerRun run = NewRun();
  run.WorkDir = pictures.Dir.Path();
  run.Args = {"-e", "a.gif", "b.gif"};
  run.Keys = "Space Space";
  ViewerResult process = RunViewer(run);

  HarnessOptions options;
  options.Config.StartDir = pictures.Dir.Path();
  options.Args = run.Args;
  options.Keys = run.Keys;
  HarnessResult inProcess = RunProgram(options);

  EXPECT_EQ(process.ExitCode, inProcess.ExitCode);
  EXPECT_EQ(process.Stderr, inProcess.Stderr);
  EXPECT_EQ(process.Trace, inProcess.Trace);
  EXPECT_EQ(TraceCount(inProcess.Trace, "open b.gif ok"), 1);
  EXPECT_EQ(Snapshots(process), inProcess.Snapshots);
  ScreenImage final;
  ASSERT_EQ(ReadPng(process.SnapshotDir + "/final.png", final), PngResult::Ok);
  EXPECT_TRUE(SameScreen(final, inProcess.Screen));
}

std::vector<std::string> KeysRead(const ViewerResult& result) { return TraceLines(result.Trace, "key "); }

// A slide show without a delay never waits, yet its work moves the virtual clock: a @wait key
// comes, and the run is the same each time.
TEST_P(HostProcess, AWaitKeyComesInASlideShowWithoutADelay) {
  TwoPictures pictures;
  ViewerRun run = NewRun();
  run.WorkDir = pictures.Dir.Path();
  run.Args = {"-k", "a.gif", "b.gif"};
  run.Keys = "@wait:1000 Esc Esc";   // the show stops, then the picker ends the program
  ViewerResult first = RunViewer(run), second = RunViewer(run);
  EXPECT_EQ(first.ExitCode, 0);
  EXPECT_EQ(KeysRead(first), (std::vector<std::string>{"key Esc", "key Esc"}));
  EXPECT_GT(TraceCount(first.Trace, "open b.gif ok"), 1) << "the show went round before the key";
  EXPECT_EQ(first.Trace, second.Trace);
}

// A recording as a window run writes it (every key with the @wait from the previous key's read,
// a closing Break) of a show without a delay replays to its end, its keys read in order.
TEST_P(HostProcess, ARecordingOfAShowWithoutADelayReplaysToItsEnd) {
  TwoPictures pictures;
  std::string recording = pictures.Dir.Write("keys.txt",
                                             "# keys recorded by viewer; replay with --headless --keys-file=FILE\n"
                                             "@wait:1200 Esc\n@wait:600 Down\n@wait:400 Enter\n@wait:2000 Break\n");
  ViewerRun run = NewRun();
  run.WorkDir = pictures.Dir.Path();
  run.Args = {"-k", "a.gif", "b.gif"};
  run.HostArgs = {"--keys-file=" + recording};
  ViewerResult first = RunViewer(run), second = RunViewer(run);
  EXPECT_EQ(first.ExitCode, 0);
  EXPECT_EQ(KeysRead(first), (std::vector<std::string>{"key Esc", "key Down", "key Enter", "key Break"}));
  EXPECT_EQ(first.Trace.back(), "exit 0");
  EXPECT_EQ(first.Trace, second.Trace);
}

INSTANTIATE_FOR_BOTH_VIEWERS(HostProcess);

TEST(SameScreen, FindsTheFirstDifferingPixelAndADifferentSize) {
  ScreenImage a;
  a.Width = 3;
  a.Height = 2;
  a.Rgb.assign(18, 7);
  ScreenImage b = a;
  EXPECT_TRUE(SameScreen(a, b));
  b.Rgb[(1 * 3 + 2) * 3 + 1] = 9;   // green of x=2, y=1
  b.Rgb[(1 * 3 + 1) * 3] = 0;       // red of x=1, y=1: the first in screen order
  testing::AssertionResult different = SameScreen(b, a);
  ASSERT_FALSE(different);
  std::string message = different.message();
  EXPECT_EQ("2 pixels differ; the first at x=1 y=1 is (0,7,7), expected (7,7,7)",
            message.substr(0, message.find('\n')));
  // both screens are left as PNG files in a folder named after this test, at the paths given
  size_t actualAt = message.find("actual:   "), expectedAt = message.find("expected: ");
  ASSERT_NE(std::string::npos, actualAt);
  ASSERT_NE(std::string::npos, expectedAt);
  std::string actualPath = message.substr(actualAt + 10, message.find('\n', actualAt) - actualAt - 10);
  std::string expectedPath = message.substr(expectedAt + 10);
  EXPECT_NE(std::string::npos, actualPath.find("/SameScreen.FindsTheFirstDifferingPixelAndADifferentSize/"));
  ScreenImage actual, expected;
  ASSERT_EQ(PngResult::Ok, ReadPng(actualPath, actual));
  ASSERT_EQ(PngResult::Ok, ReadPng(expectedPath, expected));
  EXPECT_EQ(b.Rgb, actual.Rgb);
  EXPECT_EQ(a.Rgb, expected.Rgb);
  ScreenImage narrow = a;
  narrow.Width = 2;
  EXPECT_FALSE(SameScreen(narrow, a));
}

}   // namespace
