// Every memory-manager call the program makes failing in turn, in a whole run of the program:
// the message and exit code the design gives that failure, the text screen put back where the
// exit restores it, and no block left allocated unless the failing call is the free itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/output/png/png_file.h"
#include "pc/ems_manager.h"
#include "pc/screen.h"
#include "pc/test_hooks.h"
#include "pc/xms_manager.h"
#include "shell/startup.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

// Two pictures of 64 x 100 (seven EMS pages of sixteen rows, a hundred XMS moves each), every row
// different from colour 0, so a row missing from the store shows.
std::vector<uint8_t> Picture(int seed) {
  std::vector<uint8_t> pixels(64 * 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 64; ++x) pixels[size_t(y * 64 + x)] = uint8_t(1 + (x / 4 + y + seed) % 15);
  return MakeGif(64, 100, pixels, 16);
}

struct FaultRun {
  HarnessResult Result;
  std::vector<std::string> PowerOn;   // the text rows before the program started
  bool EmsHeld = false;
  bool XmsHeld = false;
};

// Runs A.GIF B.GIF with the keys: A is drawn, B decoded into the store, Space redisplays B and
// decodes A into the store, `+` captures the screen into the store and redisplays it.
FaultRun RunWithFault(const TempDir& disk, bool ems, const std::string& keys, void (*fail)(uint8_t, int),
                      uint8_t function, int nth, const std::string& snapshots = "") {
  HarnessOptions options;
  options.Config.StartDir = disk.Path();
  options.Args = {ems ? "-me" : "-mx", "A.GIF", "B.GIF"};
  options.Keys = keys;
  options.SnapshotDir = snapshots;
  std::vector<std::string> args = {"VIEWER"};
  args.insert(args.end(), options.Args.begin(), options.Args.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  FaultRun run;
  run.Result = RunBody(options, [&] {
    RenderText(run.PowerOn);
    if (fail) fail(function, nth);
    ProgramMain(int(args.size()), argv.data());
  });
  run.EmsHeld = EmsAnyAllocated();
  run.XmsHeld = XmsAnyAllocated();
  return run;
}

bool Traced(const HarnessResult& result, const std::string& line) { return TraceCount(result.Trace, line) > 0; }

// Where in the run a call failed, from the trace: before Space was read, or in the redisplay that
// Space starts (before A is opened for the second time).
enum class Stage { Startup, Decode, Redisplay, End };

Stage StageOf(const HarnessResult& result) {
  if (!Traced(result, "open A.GIF ok")) return Stage::Startup;
  if (!Traced(result, "key Space")) return Stage::Decode;
  return TraceCount(result.Trace, "open A.GIF ok") == 1 ? Stage::Redisplay : Stage::End;
}

TEST(DriverFaults, EveryEmsCallFailingEndsWithItsMessageAndTheScreenBack) {
  TempDir disk;
  disk.Write("A.GIF", Picture(0));
  disk.Write("B.GIF", Picture(7));
  struct Case {
    const char* Name;
    uint8_t Function;
    int Nth;
    Stage Where;
    const char* Message;
    bool BlockLeft;   // only a failing free leaves the block
  } cases[] = {
      {"allocate", 0x43, 1, Stage::Startup, "unable to allocate 48 16K pages of EMS memory\n", false},
      {"page frame", 0x41, 1, Stage::Startup, "unable to get page frame address\n", false},
      {"map at the first row of a decode", 0x44, 1, Stage::Decode, "unable to map EMS page\n", false},
      {"map at a middle row of a decode", 0x44, 4, Stage::Decode, "unable to map EMS page\n", false},
      {"map at the last row of a decode", 0x44, 7, Stage::Decode, "unable to map EMS page\n", false},
      {"map at the first row of a redisplay", 0x44, 8, Stage::Redisplay, "unable to map EMS page\n", false},
      {"map at a middle row of a redisplay", 0x44, 11, Stage::Redisplay, "unable to map EMS page\n", false},
      {"map at the last row of a redisplay", 0x44, 14, Stage::Redisplay, "unable to map EMS page\n", false},
      {"free", 0x45, 1, Stage::End, "unable to free EMS memory\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const FaultRun run = RunWithFault(disk, true, "Space", EmsFailCall, c.Function, c.Nth);
    EXPECT_EQ(2, run.Result.ExitCode);
    EXPECT_EQ(c.Message, run.Result.Stderr);
    EXPECT_EQ(c.Where, StageOf(run.Result));
    EXPECT_TRUE(run.Result.TextMode);
    EXPECT_EQ(run.PowerOn, run.Result.Text);
    EXPECT_EQ(c.BlockLeft, run.EmsHeld);
    EXPECT_FALSE(run.XmsHeld);
  }
}

TEST(DriverFaults, FailedXmsAllocationEndsAtStartupAndFailedFreeGoesUnreported) {
  TempDir disk;
  disk.Write("A.GIF", Picture(0));
  disk.Write("B.GIF", Picture(7));
  FaultRun run = RunWithFault(disk, false, "Space", XmsFailCall, 0x09, 1);
  EXPECT_EQ(2, run.Result.ExitCode);
  EXPECT_EQ("can't allocate enough XMS memory\ntry using the /me switch.\n", run.Result.Stderr);
  EXPECT_EQ(Stage::Startup, StageOf(run.Result));
  EXPECT_TRUE(run.Result.TextMode);
  EXPECT_EQ(run.PowerOn, run.Result.Text);
  EXPECT_FALSE(run.XmsHeld);

  run = RunWithFault(disk, false, "Space", XmsFailCall, 0x0A, 1);
  EXPECT_EQ(0, run.Result.ExitCode);
  EXPECT_EQ("", run.Result.Stderr);
  EXPECT_TRUE(Traced(run.Result, "key Break"));
  EXPECT_TRUE(run.Result.TextMode);
  EXPECT_EQ(run.PowerOn, run.Result.Text);
  EXPECT_TRUE(run.XmsHeld);   // the free itself failed
}

// A failed block move is not reported: the row is missing from the store or from the row
// buffer, the picture shows it, and the run ends as it would have.
TEST(DriverFaults, EveryKindOfXmsMoveFailingLeavesARowOutAndTheRunGoesOn) {
  TempDir disk;
  disk.Write("A.GIF", Picture(0));
  disk.Write("B.GIF", Picture(7));
  struct Case {
    const char* Name;
    int Nth;                // of the moves: 1-100 store B, 101-200 redisplay it, 201-300 store A,
    const char* Snapshot;   // 301-400 capture B from the screen, 401-500 redisplay the capture
  } cases[] = {
      {"a row into the store", 50, "0002"},
      {"a row out of the store", 150, "0002"},
      {"a row captured from the screen", 350, "0003"},
      {"a row of the captured picture out of the store", 450, "0003"},
  };
  const std::string keys = "Space +";
  TempDir clean;
  RunWithFault(disk, false, keys, nullptr, 0, 0, clean.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir shots;
    const FaultRun run = RunWithFault(disk, false, keys, XmsFailCall, 0x0B, c.Nth, shots.Path());
    EXPECT_EQ(0, run.Result.ExitCode);
    EXPECT_EQ("", run.Result.Stderr);
    EXPECT_TRUE(run.Result.TextMode);
    EXPECT_EQ(run.PowerOn, run.Result.Text);
    EXPECT_FALSE(run.XmsHeld);
    ScreenImage faulty, good;
    ASSERT_EQ(PngResult::Ok, ReadPng(shots.Path() + "/" + c.Snapshot + ".png", faulty));
    ASSERT_EQ(PngResult::Ok, ReadPng(clean.Path() + "/" + c.Snapshot + ".png", good));
    EXPECT_TRUE(good.Rgb != faulty.Rgb) << "the failed move left no trace on the screen";
  }
}

}   // namespace
