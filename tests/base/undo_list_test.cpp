// The steps a restart runs: newest first, each once, only those of scopes still open.
#include "base/undo_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Ran;

void Note(void* item) { Ran += *static_cast<const char*>(item); }

struct UndoListTest : testing::Test {
  void SetUp() override {
    ResetUndoList();
    Ran.clear();
  }
};

// Scopes that end run their own step; a restart inside the innermost runs those still open,
// newest first, and leaves the list empty.
TEST_F(UndoListTest, ARestartRunsTheStepsOfTheScopesStillOpenNewestFirst) {
  const char a = 'a', b = 'b', c = 'c', d = 'd';
  {
    UndoScope<Note> outer{const_cast<char*>(&a)};
    { UndoScope<Note> done{const_cast<char*>(&b)}; }
    EXPECT_EQ(Ran, "b");
    UndoScope<Note> middle{const_cast<char*>(&c)};
    PushUndo(Note, const_cast<char*>(&d));   // a scope the restart leaves without ending
    RunUndoSteps();
    EXPECT_EQ(Ran, "bdca");
    EXPECT_EQ(UndoList.Count, 0);
    Ran.clear();
  }
  // The scopes left by the restart end here in this test (they never do in the program): the
  // list stays empty and nothing is taken off twice.
  EXPECT_EQ(UndoList.Count, 0);
  EXPECT_EQ(Ran, "ca");
}

// Scopes nested deeper than the list each still take off their own step, so the steps below
// them are the right ones when a restart comes.
TEST_F(UndoListTest, ScopesDeeperThanTheListTakeOffOnlyTheirOwnStep) {
  static const char names[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int i = 0; i < MaxUndoSteps + 4; ++i) PushUndo(Note, const_cast<char*>(names + i));
  for (int i = 0; i < 6; ++i) PopUndo();
  RunUndoSteps();
  EXPECT_EQ(Ran, "NMLKJIHGFEDCBA");   // 20 pushed, 6 taken off: the first 14, newest first
}

}   // namespace
