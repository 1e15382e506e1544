// What a restart of the command loop puts back. A scope that changes a program-wide value or
// holds something open for the length of one call adds a step here when it begins and takes it
// off when it ends; a restart leaves those scopes without ending them, so it runs every step
// still listed, newest first, before it resumes at the restart point.
#pragma once
#include <cstdint>

struct UndoStep {
  void (*Undo)(void* item);
  void* Item;
};

constexpr int16_t MaxUndoSteps = 16;

struct UndoListRecord {
  UndoStep Steps[MaxUndoSteps] = {};
  int16_t Count = 0;
};
extern UndoListRecord UndoList;

void ResetUndoList();
void PushUndo(void (*undo)(void* item), void* item);
// Takes the newest step off without running it.
void PopUndo();
// Runs every listed step, newest first, and empties the list.
void RunUndoSteps();

// A scope's step: added by the constructor, run and taken off by the destructor, or run by a
// restart that leaves the scope.
template <void (*Undo)(void* item)>
struct UndoScope {
  explicit UndoScope(void* item = nullptr) : Item(item) { PushUndo(Undo, item); }
  ~UndoScope() {
    PopUndo();
    Undo(Item);
  }
  UndoScope(const UndoScope&) = delete;
  UndoScope& operator=(const UndoScope&) = delete;
  void* Item;
};
