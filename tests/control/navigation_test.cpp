// Navigation in the play list: one step either way with wrap-around and the reversed order, the
// search for a loadable entry, the drop command, and the slide show's slice arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "control/command_loop.h"
#include "control/commands.h"
#include "control/key_codes.h"
#include "control/keys.h"
#include "control/navigation.h"
#include "display/chipset.h"
#include "display/mode_table.h"
#include "files/file_list.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/xms_manager.h"
#include "shell/startup.h"
#include "store/line_store.h"
#include "store/xms_store.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace {

// Checks that fill the global play list by hand, call one navigation function and read the outcome
// back from that list. The fixture resets the machine and the program's globals before each test,
// while the loops over cases set the list fields anew for each case. The two searches for a
// loadable entry need real files, so they run under the harness in a temporary folder and are
// judged by the trace of opened names as well as by the index they end on. The list often points
// into local arrays, so the tests that lend one out clear the pointer before they end.
class Navigation : public testing::Test {
 protected:
  void SetUp() override {
    PcReset(PcConfig{});
    ResetProgram();
  }
};

TEST_F(Navigation, StepIndexMovesOneEntryAndWrapsBothWays) {
  struct Case {
    int16_t Count, Current;
    bool Reverse;
    int16_t Direction, Expected;
  };
  // Only the sign of the direction counts: 5 from entry 0 gives 1, and -7 from entry 2 gives 1.
  // The reversed order flips the sense, so +1 from entry 0 of three wraps to 2. A list of one
  // entry or none stays at 0.
  const Case cases[] = {
      {3, 0, false, 1, 1}, {3, 2, false, 1, 0},  {3, 0, false, -1, 2}, {3, 2, false, -1, 1},
      {3, 0, false, 5, 1}, {3, 2, false, -7, 1}, {3, 0, true, 1, 2},   {3, 2, true, 1, 1},
      {3, 2, true, -1, 0}, {1, 0, false, 1, 0},  {1, 0, false, -1, 0}, {0, 0, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.Count) + " current " + std::to_string(c.Current) +
                 (c.Reverse ? " reversed" : "") + " direction " + std::to_string(c.Direction));
    FileList.PlayCount = c.Count;
    FileList.Current = c.Current;
    FileList.Reverse = c.Reverse;
    EXPECT_EQ(c.Expected, StepIndex(c.Direction));
    // The step is stored as well as returned, and the two must agree.
    EXPECT_EQ(c.Expected, FileList.Current);
  }
}

// The entries a search opened, in order, from the trace of the reader's first open of each name.
std::vector<std::string> Opened(const HarnessResult& run, const std::vector<std::string>& names) {
  std::vector<std::string> opened;
  // The trace is the outer loop, so the result keeps the order of the opens, and an entry tried
  // twice appears twice. Failed opens count too, since a try is what the tests measure.
  for (const std::string& line : run.Trace)
    for (const std::string& name : names)
      if (line == "open " + name + " ok" || line == "open " + name + " fail") opened.push_back(name);
  return opened;
}

TEST_F(Navigation, LoadWithSkipStepsPastFailuresAndGivesUpAfterEveryEntry) {
  struct Case {
    const char* Name;
    std::vector<std::string> List;
    int16_t Start;
    bool Reverse;
    bool Loaded;
    int16_t Current;
    std::vector<std::string> Opened;
  };
  // Current ends on the last entry tried, not on the start: with three bad files and a start at 1
  // the tries are 1, 2, 0, and Current is 0. In the reversed case the search goes 0, 2, 1.
  const std::vector<Case> cases = {
      {"first loads", {"GOOD", "BAD1", "BAD2"}, 0, false, true, 0, {"GOOD"}},
      {"skips to the good one", {"BAD1", "BAD2", "GOOD"}, 0, false, true, 2, {"BAD1", "BAD2", "GOOD"}},
      {"wraps to the good one", {"GOOD", "BAD1", "BAD2"}, 1, false, true, 0, {"BAD1", "BAD2", "GOOD"}},
      {"reversed order goes backwards", {"BAD1", "GOOD", "BAD2"}, 0, true, true, 1, {"BAD1", "BAD2", "GOOD"}},
      {"none loads: exactly one try each", {"BAD1", "BAD2", "BAD3"}, 1, false, false, 0, {"BAD2", "BAD3", "BAD1"}},
      {"a broken file counts as a failure", {"BROKEN", "BAD1"}, 0, false, false, 1, {"BROKEN", "BAD1"}},
      {"image data without a code-size byte count as a failure", {"CUT", "GOOD"}, 0, false, true, 1, {"CUT", "GOOD"}},
  };
  TempDir disk;
  // BAD1, BAD2 and BAD3 are never written, so their failure is a missing file, while BROKEN and
  // CUT exist but end too early.
  disk.Write("GOOD", MakeGif(4, 2, std::vector<uint8_t>(8, 1), 2));
  // The length is given because the data holds zero bytes, at which a plain literal would end.
  // These 8 bytes stop after the screen width.
  disk.Write("BROKEN", std::string("GIF89a\x04\x00", 8));
  // A 4 x 2 screen without a colour table, and an image descriptor with nothing after it.
  disk.Write("CUT", std::string("GIF89a\x04\x00\x02\x00\x00\x00\x00,\x00\x00\x00\x00\x04\x00\x02\x00\x00", 23));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HarnessOptions options;
    options.Config.StartDir = disk.Path();
    // Starts as the opposite of what is expected, so a body that never reaches the search fails
    // the check.
    bool loaded = !c.Loaded;
    HarnessResult run = RunBody(options, [&] {
      SetUpDisplay();
      // The list needs writable characters, hence the copy. It must not grow or move once the
      // pointers are taken, since they point into its strings.
      std::vector<std::string> names = c.List;
      std::vector<char*> list;
      for (std::string& name : names) list.push_back(name.data());
      // The null entry ends the list and is not part of the play count.
      list.push_back(nullptr);
      FileList.PlayNames = list.data();
      FileList.PlayCount = int16_t(names.size());
      FileList.Current = c.Start;
      FileList.Reverse = c.Reverse;
      loaded = LoadWithSkip();
      FileList.PlayNames = nullptr;
    });
    EXPECT_EQ(c.Loaded, loaded);
    EXPECT_EQ(c.Current, FileList.Current);
    EXPECT_EQ(c.Opened, Opened(run, {"GOOD", "BAD1", "BAD2", "BAD3", "BROKEN", "CUT"}));
  }
}

// A key check that stops the decode for a key it leaves to the command loop ends the search on
// the entry it stopped, whatever loads after it: the key acts on the list as it stood.
TEST_F(Navigation, LoadWithSkipEndsWhereAKeyStoppedTheDecode) {
  TempDir disk;
  disk.Write("FIRST", MakeGif(4, 2, std::vector<uint8_t>(8, 1), 2));
  // This file would load as well, so a search that went on past the stop would return true with
  // Current at 1.
  disk.Write("SECOND", MakeGif(4, 2, std::vector<uint8_t>(8, 1), 2));
  HarnessOptions options;
  options.Config.StartDir = disk.Path();
  bool loaded = true;
  int16_t slot = NoPendingKey;
  HarnessResult run = RunBody(options, [&] {
    SetUpDisplay();
    // A failed assertion leaves only this lambda. The result is then still true, so the check
    // after the run fails too.
    ASSERT_EQ(XmsFound, XmsInit());
    LineStore.XmsHandle = XmsAllocate(768);
    Settings.StoreKind = StoreXms;
    // The store is made active by hand, which makes the decode below count as a pre-load for the
    // key check.
    LineStore.StoreActive = 1;
    char first[] = "FIRST", second[] = "SECOND";
    char* list[] = {first, second, nullptr};
    FileList.PlayNames = list;
    FileList.PlayCount = 2;
    FileList.Current = 0;
    KeyboardPush('r', 0x13);   // waiting before the first row: R stops a pre-load
    loaded = LoadWithSkip();
    slot = KeySlot.Key;
    FileList.PlayNames = nullptr;
  });
  EXPECT_FALSE(loaded);
  EXPECT_EQ(0, FileList.Current);
  EXPECT_EQ('r', slot) << "the key is left for the command loop";
  EXPECT_EQ(std::vector<std::string>{"FIRST"}, Opened(run, {"FIRST", "SECOND"}));
}

// Drop removes the picture on the screen (the entry before Current in the order of stepping)
// and leaves Current on the pre-loaded entry, in either order.
TEST_F(Navigation, DropRemovesThePictureOnTheScreenAndKeepsThePreloadedEntry) {
  struct Case {
    const char* Name;
    int16_t Count, Current;
    bool Reverse;
    std::vector<std::string> Left;
    std::string Preloaded;
  };
  // Current must drop by one when the removed entry lies below it. Forwards with Current 2, entry
  // 1 (B) goes and C moves to 1. With Current 0 the picture shown is entry 3 (D), so Current
  // stays. Reversed with Current 3 the picture shown is entry 0 (A), and D moves from 3 to 2.
  const std::vector<Case> cases = {
      {"forwards", 4, 2, false, {"A", "C", "D"}, "C"},
      {"forwards, the last entry shown", 4, 0, false, {"A", "B", "C"}, "A"},
      {"reversed", 4, 1, true, {"A", "B", "D"}, "B"},
      {"reversed, the first entry shown", 4, 3, true, {"B", "C", "D"}, "D"},
      {"one entry: nothing", 1, 0, false, {"A"}, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    char a[] = "A", b[] = "B", cc[] = "C", d[] = "D";
    char* list[] = {a, b, cc, d, nullptr};
    // Shortens the array for the case with one entry; for four entries the null is already there.
    list[c.Count] = nullptr;
    FileList.PlayNames = list;
    FileList.PlayCount = c.Count;
    FileList.Current = c.Current;
    FileList.Reverse = c.Reverse;
    // The array and its names are local here, so the list is marked as not owned.
    FileList.Owned = 0;
    Drop();
    std::vector<std::string> left;
    for (int16_t i = 0; i < FileList.PlayCount; ++i) left.emplace_back(list[i]);
    EXPECT_EQ(c.Left, left);
    // The closing null has to move down together with the entries.
    EXPECT_EQ(nullptr, list[FileList.PlayCount]);
    EXPECT_EQ(c.Preloaded, list[FileList.Current]);
  }
  FileList.PlayNames = nullptr;
}

TEST_F(Navigation, SliceIsATenthOfTheDelayLeftAfterThePreload) {
  struct Case {
    const char* Name;
    uint32_t Start, Now;
    int32_t Delay, Slice;
  };
  // The first case has used 1000 of 5000 ms, and a tenth of the remaining 4000 is 400. A remainder
  // of 1009 gives 100, and a negative one gives 0. In the last case the clock goes from second
  // 65535 to 0, which must count as one second: the time wraps at 65536000 ms, not at the end of
  // 32 bits.
  const Case cases[] = {
      {"pre-load of one second", 7000, 8000, 5000, 400},
      {"no time measured", 7000, 7000, 1000, 100},
      {"truncated towards zero", 0, 0, 1009, 100},
      {"pre-load longer than the delay", 0, 6000, 5000, 0},
      {"delay 0", 3000, 3000, 0, 0},
      {"across the wrap of the seconds count", 65535000, 0, 5000, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Slice, SliceFor(c.Start, c.Now, c.Delay));
  }
}

}   // namespace
