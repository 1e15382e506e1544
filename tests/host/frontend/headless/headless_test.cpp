// The headless front end, driven by small bodies through the harness: key order and bytes, the
// timing of @wait and @poll keys, the trace, snapshots at blocking reads, and the Break ending.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "host/common/break_signals.h"
#include "host/frontend/headless/headless.h"
#include "host/output/png/png_file.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/test_hooks.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/screen_compare.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

HarnessOptions WithKeys(const std::string& keys) {
  HarnessOptions options;
  options.Keys = keys;
  return options;
}

// A read of every byte until the run ends, with the virtual time of each read.
struct Read {
  uint8_t Byte;
  uint64_t AtMs;
  bool operator==(const Read&) const = default;
};

TEST(HeadlessKeys, ScriptArrivesInOrderAsConsoleBytesAndEveryKeyIsTraced) {
  std::vector<uint8_t> bytes;
  HarnessResult result = RunBody(WithKeys("y Space Up F12 ctrl-d Del +"), [&] {
    for (;;) bytes.push_back(DosReadKey());
  });
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'y', 0x20, 0x00, 0x48, 0x00, 0x86, 0x04, 0x00, 0x53, '+'}));
  EXPECT_EQ(TraceLines(result.Trace, "key "),
            (std::vector<std::string>{"key y", "key Space", "key Up", "key F12", "key Ctrl-D", "key Del", "key +",
                                      "key Break"}));
  // the script ran out: Break at the next blocking read ends the run unflushed
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_FALSE(result.Flushed);
  ASSERT_FALSE(result.Trace.empty());
  EXPECT_EQ(result.Trace.back(), "exit 0");
}

TEST(HeadlessKeys, AKeyIsTracedWhenItsFirstByteIsTaken) {
  std::vector<std::string> seen;
  HarnessResult result = RunBody(WithKeys("Left x"), [&] {
    DosReadKey();   // 00h of Left
    seen.push_back(Headless.TraceLines->back());
    DosReadKey();   // its scan code
    DosReadKey();
    for (;;) DosReadKey();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"key Left"}));
  EXPECT_EQ(TraceCount(result.Trace, "key Left"), 1);
  EXPECT_EQ(TraceCount(result.Trace, "key x"), 1);
}

TEST(HeadlessKeys, WaitKeysArriveTheirTimeAfterThePreviousKeyWasRead) {
  // polled every 7 ms, the check's own millisecond and a wait of 6: the checks see the clock at
  // 1, 8, 15, ..., and a key due at 250 at the first check from 250 on, 253
  std::vector<Read> reads;
  RunBody(WithKeys("@wait:250 a @wait:1000 b"), [&] {
    while (reads.size() < 2) {
      if (DosKeyWaiting()) reads.push_back({DosReadKey(), ClockNowMs()});
      else WaitMs(7 - HeadlessStatusCheckMs);
    }
    DosReadKey();   // the script is used up: Break ends the run
  });
  // b is due 1000 ms after a was read at 253; the checks after the read see 254, 261, ...: 1255
  EXPECT_EQ(reads, (std::vector<Read>{{'a', 253}, {'b', 1255}}));
}

TEST(HeadlessKeys, ABlockingReadMovesTheClockToAWaitKeysDueTime) {
  std::vector<Read> reads;
  RunBody(WithKeys("@wait:500 a @wait:300 b c"), [&] {
    reads.push_back({DosReadKey(), ClockNowMs()});   // blocks at 0: the clock moves to 500
    WaitMs(1000);                                    // b is already due when the read blocks
    reads.push_back({DosReadKey(), ClockNowMs()});
    reads.push_back({DosReadKey(), ClockNowMs()});   // an untimed key takes no time
  });
  EXPECT_EQ(reads, (std::vector<Read>{{'a', 500}, {'b', 1500}, {'c', 1500}}));
}

TEST(HeadlessKeys, PollKeysArriveAtTheNthStatusCheckAfterThePreviousRead) {
  std::vector<int> seenAt;   // status-check numbers that found a key
  RunBody(WithKeys("@poll:3 a @poll:1 b @poll:4 c"), [&] {
    for (int check = 1; seenAt.size() < 3; ++check) {
      if (DosKeyWaiting()) {
        seenAt.push_back(check);
        DosReadKey();
      }
    }
    DosReadKey();
  });
  EXPECT_EQ(seenAt, (std::vector<int>{3, 4, 8}));
}

TEST(HeadlessKeys, TimedKeysWaitForThePreviousKeyToBeRead) {
  // a arrives at the first check but stays unread; b's 2 checks count only from a's read
  std::vector<int> seenAt;
  RunBody(WithKeys("@poll:1 a @poll:2 b"), [&] {
    for (int check = 1; check <= 5; ++check) ASSERT_EQ(DosKeyWaiting(), true) << check;
    DosReadKey();
    for (int check = 6; seenAt.empty(); ++check) {
      if (DosKeyWaiting()) {
        seenAt.push_back(check);
        DosReadKey();
      }
    }
    DosReadKey();
  });
  EXPECT_EQ(seenAt, (std::vector<int>{7}));
}

TEST(HeadlessKeys, APollKeyArrivesAtOnceWhenTheProgramBlocks) {
  std::vector<uint8_t> bytes;
  HarnessResult result = RunBody(WithKeys("@poll:50 q"), [&] {
    DosKeyWaiting();
    bytes.push_back(DosReadKey());
    for (;;) DosReadKey();
  });
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'q'}));
  EXPECT_EQ(result.Snapshots, 2);
}

int16_t BreakCalls;
int16_t CountingHook() {
  ++BreakCalls;
  return 0;
}

TEST(HeadlessKeys, ScriptedBreakGoesThroughTheProgramsHook) {
  BreakCalls = 0;
  std::vector<uint8_t> bytes;
  HarnessResult result = RunBody(WithKeys("a Break b"), [&] {
    DosSetBreakHook(CountingHook);
    for (;;) bytes.push_back(DosReadKey());
  });
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'a'}));
  EXPECT_EQ(BreakCalls, 1);
  EXPECT_EQ(TraceCount(result.Trace, "key b"), 0);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_FALSE(result.Flushed);
}

TEST(HeadlessKeys, AWaitBreakIsNoticedAtAStatusCheck) {
  BreakCalls = 0;
  uint64_t endedAt = 0;
  HarnessResult result = RunBody(WithKeys("@wait:40 Break"), [&] {
    DosSetBreakHook(CountingHook);
    for (;;) {
      endedAt = ClockNowMs();
      DosKeyWaiting();
      WaitMs(10 - HeadlessStatusCheckMs);   // rounds of 10 ms with the check's own
    }
  });
  EXPECT_EQ(BreakCalls, 1);
  EXPECT_EQ(endedAt, 40u);   // the check that begins at 40 and sees 41
  EXPECT_EQ(result.Snapshots, 0);
}

TEST(HeadlessKeys, AProgramThatNeverBlocksGetsBreakAnHourAfterTheLastKey) {
  uint64_t lastCheck = 0;
  HarnessResult result = RunBody(WithKeys("@wait:5000 k"), [&] {
    for (;;) {
      lastCheck = ClockNowMs();
      if (DosKeyWaiting()) DosReadKey();
      WaitMs(1000 - HeadlessStatusCheckMs);   // rounds of a second with the check's own
    }
  });
  EXPECT_EQ(lastCheck, 5000u + HeadlessIdleLimitMs);   // k was read at the check that saw 5001
  EXPECT_EQ(TraceLines(result.Trace, "key "), (std::vector<std::string>{"key k", "key Break"}));
  EXPECT_EQ(result.ExitCode, 0);
}

TEST(HeadlessKeys, AProgramWhoseTimeStandsStillGetsBreakAfterBoundedStatusChecks) {
  uint32_t checks = 0;
  HarnessResult result = RunBody(WithKeys("k"), [&] {
    DosReadKey();
    for (;;) {
      DosKeyWaiting();
      ++checks;   // not reached by the check that ends the run
    }
  });
  EXPECT_EQ(checks, HeadlessIdleChecks - 1);
  EXPECT_EQ(TraceLines(result.Trace, "key "), (std::vector<std::string>{"key k", "key Break"}));
  EXPECT_EQ(result.ExitCode, 0);
}

TEST(HeadlessKeys, ASlideShowWithoutADelayEndsByItself) {
  TempDir dir;
  const std::string a = dir.Write("a.gif", MakeGif(8, 8, std::vector<uint8_t>(64, 1), 2));
  const std::string b = dir.Write("b.gif", MakeGif(8, 8, std::vector<uint8_t>(64, 0), 2));
  HarnessOptions options;
  options.Args = {"-k", a, b};
  HarnessResult result = RunProgram(options);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(TraceLines(result.Trace, "key "), (std::vector<std::string>{"key Break"}));
  EXPECT_GT(TraceCount(result.Trace, "open " + b + " ok"), 1);   // the show went round
}

// Each status check costs a millisecond of virtual time: a loop of nothing but checks moves the clock by one
// per check, so a @wait key comes at the check that sees its time; a @poll key's checks cost the
// same.
TEST(HeadlessKeys, EachStatusCheckMovesTheClockByItsOwnCost) {
  std::vector<Read> reads;
  std::vector<int> checks;
  RunBody(WithKeys("@wait:300 a @poll:5 b @wait:2 c"), [&] {
    for (int check = 1; reads.size() < 3; ++check) {
      if (!DosKeyWaiting()) continue;
      reads.push_back({DosReadKey(), ClockNowMs()});
      checks.push_back(check);
      check = 0;
    }
    DosReadKey();
  });
  EXPECT_EQ(reads, (std::vector<Read>{{'a', 300}, {'b', 305}, {'c', 307}}));
  EXPECT_EQ(checks, (std::vector<int>{300, 5, 2}));
}

TEST(HeadlessKeys, InterruptTerminateAndHangUpSignalsPressBreak) {
  BreakSignalsInstall();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    int checksAfter = 0;
    HarnessResult result = RunBody(HarnessOptions{}, [&] {
      DosKeyWaiting();
      std::raise(signal);
      for (;;) {
        DosKeyWaiting();
        ++checksAfter;
      }
    });
    EXPECT_EQ(checksAfter, 0);   // the next check delivers it
    EXPECT_EQ(TraceLines(result.Trace, "key "), (std::vector<std::string>{"key Break"}));
    EXPECT_EQ(result.ExitCode, 0);
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
}

// A signal that comes while a delete has the file aside under a private name waits for the delete
// to end: the file seen is removed, nothing stays aside, and Break is pressed at the next check.
TEST(HeadlessKeys, ASignalDuringADeleteComesAfterIt) {
  BreakSignalsInstall();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.Write("a.gif", "seen");
    HarnessOptions options;
    options.Config.StartDir = dir.Path();
    int16_t deleted = DosAccessDenied;
    HarnessResult result = RunBody(options, [&] {
      DosFileId seen;
      ASSERT_EQ(DosPathIdentity("A.GIF", seen), DosOk);
      DosSetDeleteHook(
          [](void* context, const char*, DosDeleteStep step) {
            if (step == DosDeleteStep::MovedAside) std::raise(*static_cast<int*>(context));
          },
          &signal);
      deleted = DosDeleteFile("A.GIF", seen);
      DosSetDeleteHook(nullptr, nullptr);
      for (;;) DosKeyWaiting();
    });
    EXPECT_EQ(deleted, DosOk);
    EXPECT_TRUE(dir.Listing().empty()) << "a file left in the folder";
    EXPECT_EQ(TraceLines(result.Trace, "delete "), (std::vector<std::string>{"delete A.GIF"}));
    EXPECT_EQ(TraceLines(result.Trace, "key "), (std::vector<std::string>{"key Break"}));
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
}

TEST(HeadlessTrace, EachLineIsInTheFileAsSoonAsItIsWritten) {
  TempDir dir;
  const std::string path = dir.Path() + "/trace.txt";
  HeadlessReset();
  Headless.TraceFile = std::fopen(path.c_str(), "w");
  ASSERT_NE(Headless.TraceFile, nullptr);
  std::string seen;
  bool flushed = true;
  RunHeadless(
      PcConfig{},
      [&] {
        PcTrace("first");
        seen = dir.Read("trace.txt");
        DosTerminate(0);
      },
      flushed);
  std::fclose(Headless.TraceFile);
  Headless.TraceFile = nullptr;
  EXPECT_EQ(seen, "first\n");
  EXPECT_EQ(dir.Read("trace.txt"), "first\nexit 0\n");
}

TEST(HeadlessSnapshots, OneAtEachBlockingReadAndAFinalOne) {
  TempDir dir;
  HarnessOptions options = WithKeys("a @poll:1 b c");
  options.SnapshotDir = dir.Path();
  HarnessResult result = RunBody(options, [&] {
    DosReadKey();      // blocks: 0001
    DosKeyWaiting();   // b arrives here, no snapshot
    DosReadKey();
    DosReadKey();   // blocks: 0002
    DosReadKey();   // blocks with the script used up: 0003, then Break
  });
  EXPECT_EQ(result.Snapshots, 3);
  for (const char* name : {"0001", "0002", "0003", "final"}) {
    SCOPED_TRACE(name);
    ScreenImage image;
    ASSERT_EQ(ReadPng(dir.Path() + "/" + name + ".png", image), PngResult::Ok);
    EXPECT_TRUE(SameScreen(image, result.Screen));
  }
  EXPECT_FALSE(dir.Exists("0004.png"));
}

TEST(HeadlessSnapshots, TextModesAlsoGetTheirRowsAsText) {
  TempDir dir;
  HarnessOptions options;
  options.SnapshotDir = dir.Path();
  HarnessResult result = RunBody(options, [] { DosReadKey(); });
  ASSERT_TRUE(result.TextMode);   // the PC powers on in text mode 3
  std::string expected;
  for (const std::string& row : result.Text) expected += row + "\n";
  EXPECT_EQ(result.Text.size(), 25u);
  EXPECT_EQ(dir.Read("0001.txt"), expected);
  EXPECT_EQ(dir.Read("final.txt"), expected);
}

TEST(Harness, CapturesStandardErrorAndTheExitCode) {
  HarnessResult result = RunBody(HarnessOptions{}, [] {
    DosWrite(2, "oops\n", 5);
    DosTerminate(3);
  });
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_TRUE(result.Flushed);
  EXPECT_EQ(result.Stderr, "oops\n");
  EXPECT_EQ(TraceCount(result.Trace, "exit 3"), 1);
  EXPECT_EQ(result.Snapshots, 0);
}

TEST(HeadlessSnapshots, NamesAreTheNumberInAtLeastFourDigits) {
  const struct {
    int Number;
    const char* Name;
  } cases[] = {{1, "0001"}, {42, "0042"}, {907, "0907"}, {9999, "9999"}, {10000, "10000"}, {1234567, "1234567"}};
  for (const auto& c : cases) EXPECT_EQ(SnapshotName(c.Number), c.Name) << c.Number;
}

TEST(Harness, ABodyThatReturnsGivesExitCodeMinusOne) {
  HarnessResult result = RunBody(HarnessOptions{}, [] {});
  EXPECT_EQ(result.ExitCode, -1);
  EXPECT_EQ(TraceCount(result.Trace, "exit 0"), 0);
}

}   // namespace
