// The program's exits: release of the store (at most once), the text screen put back, the
// code handed to DOS; and the Ctrl-Break handler.
#include "shell/exits.h"

#include <cstring>

#include "display/mode_set.h"
#include "pc/dos.h"
#include "shell/results.h"
#include "shell/settings.h"
#include "store/ems_store.h"
#include "store/row_sink.h"
#include "store/xms_store.h"

ExitStateRecord ExitState;

void ResetExits() { ExitState = ExitStateRecord{}; }

void WriteError(const char* text) { DosWrite(2, text, uint16_t(std::strlen(text))); }

void ReleaseStore() {
  if (ExitState.Released) return;
  // Marked before freeing: a failing EMS free ends through ExitRestoring, which comes back here.
  ExitState.Released = 1;
  if (Settings.StoreKind == StoreEms && LineStore.EmsHandle != 0) EmsFree(LineStore.EmsHandle);
  if (Settings.StoreKind == StoreXms && LineStore.XmsHandle != 0) XmsFree(LineStore.XmsHandle);
}

void ExitReleasing(int16_t code) {
  ReleaseStore();
  DosTerminate(uint8_t(code));
}

void ExitRestoring(int16_t code, const char* message) {
  ReleaseStore();
  RestoreTextScreen(SavedScreen.Cells, SavedScreen.CursorColumn, SavedScreen.CursorRow);
  if (message) WriteError(message);   // after the restore, so the screen does not cover it
  DosTerminate(uint8_t(code));
}

int16_t BreakHandler() {
  ReleaseStore();
  SetTextMode3();
  RestoreTextScreen(SavedScreen.Cells, SavedScreen.CursorColumn, SavedScreen.CursorRow);
  return 0;   // the hook then ends the program at once with code 0
}
