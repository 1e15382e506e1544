// The steps a restart of the command loop runs.
#include "base/undo_list.h"

UndoListRecord UndoList;

void ResetUndoList() { UndoList = UndoListRecord{}; }

// The scopes nest a few calls deep. Were they ever deeper than the list, the count still
// follows them, so each scope takes off its own step and no other.
void PushUndo(void (*undo)(void* item), void* item) {
  if (UndoList.Count < MaxUndoSteps) UndoList.Steps[UndoList.Count] = UndoStep{undo, item};
  ++UndoList.Count;
}

void PopUndo() {
  if (UndoList.Count > 0) --UndoList.Count;
}

void RunUndoSteps() {
  while (UndoList.Count > 0) {
    --UndoList.Count;
    if (UndoList.Count >= MaxUndoSteps) continue;
    const UndoStep step = UndoList.Steps[UndoList.Count];
    step.Undo(step.Item);
  }
}
