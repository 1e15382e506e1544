// The shell's part of the program's ends: release of the store (at most once) and the text screen
// put back, for every end; and the Ctrl-Break handler.
#include "shell/cleanup.h"

#include "base/settings.h"
#include "display/mode_set.h"
#include "store/ems_store.h"
#include "store/line_store.h"
#include "store/xms_store.h"

ExitStateRecord ExitState;

static void RestoreSavedScreen() {
  RestoreTextScreen(SavedScreen.Cells, SavedScreen.CursorColumn, SavedScreen.CursorRow);
}

void ResetExits() {
  ExitState = ExitStateRecord{};
  ResetExitHooks();
  ExitHooks.ReleaseStore = ReleaseStore;
  ExitHooks.RestoreScreen = RestoreSavedScreen;
}

void ReleaseStore() {
  if (ExitState.Released) return;
  // Marked before freeing: a failing EMS free ends through ExitRestoring, which comes back here.
  ExitState.Released = 1;
  if (Settings.StoreKind == StoreEms && LineStore.EmsHandle != 0) EmsFree(LineStore.EmsHandle);
  if (Settings.StoreKind == StoreXms && LineStore.XmsHandle != 0) XmsFree(LineStore.XmsHandle);
}

int16_t BreakHandler() {
  ReleaseStore();
  SetTextMode3();
  RestoreSavedScreen();
  return 0;   // the hook then ends the program at once with code 0
}
