// The exits: the store freed at most once, the text screen put back where the exit calls for
// it, the message after the restore, the exit code; and the Ctrl-Break handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "display/chipset.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "pc/dos.h"
#include "pc/ems_manager.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/test_hooks.h"
#include "pc/xms_manager.h"
#include "shell/cleanup.h"
#include "store/ems_store.h"
#include "store/line_store.h"
#include "store/xms_store.h"
#include "support/harness.h"

namespace {

// The text screen the PC powers on with, as the harness reports it.
std::vector<std::string> PowerOnText() {
  return RunBody(HarnessOptions{}, [] {}).Text;
}

// Start-up's part of the work: the saved screen, the chipset and its modes, and a store block.
void HoldStore(uint16_t kind) {
  for (uint16_t cell = 0; cell < 2000; ++cell) SavedScreen.Cells[cell] = FarRead16(0xB800, uint16_t(cell * 2));
  SavedScreen.CursorColumn = CursorColumn();
  SavedScreen.CursorRow = CursorRow();
  SetUpDisplay();
  Settings.StoreKind = kind;
  if (kind == StoreEms) {
    LineStore.EmsHandle = EmsAllocate(4);
  } else {
    XmsInit();
    LineStore.XmsHandle = XmsAllocate(64);
  }
}

int Frees(const HarnessResult& result) {
  int frees = 0;
  for (const std::string& line : result.Trace)
    frees += line.rfind("xms free ", 0) == 0 || line.rfind("ems free ", 0) == 0;
  return frees;
}

TEST(Exits, EveryExitFreesTheBlockOnceAndRestoresWhereItShould) {
  struct Case {
    const char* Name;
    uint16_t Kind;
    void (*End)();
    int Code;
    const char* Stderr;
    bool Restored;
  } cases[] = {
      {"releasing, XMS", StoreXms,
       [] {
         ReleaseStore();
         ExitReleasing(2);
       },
       2, "", false},
      {"releasing, EMS", StoreEms,
       [] {
         ReleaseStore();
         ExitReleasing(0);
       },
       0, "", false},
      {"restoring with a message", StoreXms,
       [] {
         SetTextMode3();
         ExitRestoring(2, "unable to map EMS page\n");
       },
       2, "unable to map EMS page\n", true},
      {"restoring, EMS", StoreEms,
       [] {
         SetTextMode3();
         ExitRestoring(0);
       },
       0, "", true},
  };
  const std::vector<std::string> start = PowerOnText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HarnessResult result = RunBody(HarnessOptions{}, [&] {
      HoldStore(c.Kind);
      SetBiosMode(0x12);
      c.End();
    });
    EXPECT_EQ(c.Code, result.ExitCode);
    EXPECT_TRUE(result.Flushed);
    EXPECT_EQ(c.Stderr, result.Stderr);
    EXPECT_EQ(1, Frees(result));
    EXPECT_FALSE(XmsAnyAllocated());
    EXPECT_FALSE(EmsAnyAllocated());
    EXPECT_EQ(c.Restored, result.TextMode);
    if (c.Restored) {
      EXPECT_EQ(start, result.Text);
    }
  }
}

TEST(Exits, RestoringPutsTheCursorOneRowAboveWhereItWas) {
  uint16_t row = 0, column = 0;
  RunBody(HarnessOptions{}, [&] {
    HoldStore(StoreXms);
    row = SavedScreen.CursorRow;
    column = SavedScreen.CursorColumn;
    SetTextMode3();
    ExitRestoring(0);
  });
  ASSERT_GT(row, 0);
  EXPECT_EQ(row - 1, CursorRow());
  EXPECT_EQ(column, CursorColumn());
}

TEST(Exits, ExitWithoutAHandleFreesNothing) {
  HarnessResult result = RunBody(HarnessOptions{}, [] {
    Settings.StoreKind = StoreEms;
    ExitReleasing(2);
  });
  EXPECT_EQ(2, result.ExitCode);
  EXPECT_EQ(0, Frees(result));
}

// A failing EMS free inside the release ends the program with its message, and the release is
// not tried a second time by the exit that reports it.
TEST(Exits, FailedEmsFreeIsReportedAndNotRetried) {
  HarnessResult result = RunBody(HarnessOptions{}, [] {
    HoldStore(StoreEms);
    SetBiosMode(0x12);
    EmsFailCall(0x45);
    ExitReleasing(0);
  });
  EXPECT_EQ(2, result.ExitCode);
  EXPECT_EQ("unable to free EMS memory\n", result.Stderr);
  EXPECT_TRUE(result.TextMode);
  EXPECT_EQ(0, Frees(result));
  EXPECT_TRUE(EmsAnyAllocated()) << "a second free was tried";
}

TEST(BreakHandler, EndsAtOnceWithCodeZeroAndTheTextScreenBack) {
  const std::vector<std::string> start = PowerOnText();
  uint16_t row = 0;
  HarnessResult result = RunBody(HarnessOptions{}, [&] {
    HoldStore(StoreXms);
    row = SavedScreen.CursorRow;
    DosSetBreakHook(BreakHandler);
    SetBiosMode(0x12);
    KeyboardPressBreak();
    DosKeyWaiting();
    ADD_FAILURE() << "the break did not end the program";
  });
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_FALSE(result.Flushed);
  EXPECT_TRUE(result.TextMode);
  EXPECT_EQ(start, result.Text);
  EXPECT_EQ(1, Frees(result));
  EXPECT_EQ(row - 1, CursorRow());
  EXPECT_FALSE(XmsAnyAllocated());
}

TEST(BreakHandler, SecondReleaseAfterTheBreakFreesNothingMore) {
  HarnessResult result = RunBody(HarnessOptions{}, [] {
    HoldStore(StoreXms);
    EXPECT_EQ(0, BreakHandler());
    ExitReleasing(0);
  });
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_EQ(1, Frees(result));
}

}   // namespace
