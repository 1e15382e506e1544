/*
 * Both exits run the store's release hook first, skip any hook that is still null, and hand DOS
 * the exit code last.
 */
#include "base/run_end.h"

#include <cstring>

#include "pc/dos.h"

ExitHooksRecord ExitHooks;

void ResetExitHooks() { ExitHooks = ExitHooksRecord{}; }

void WriteError(const char* text) { DosWrite(2, text, uint16_t(std::strlen(text))); }

static void ReleaseTheStore() {
  if (ExitHooks.ReleaseStore) ExitHooks.ReleaseStore();
}

void ExitReleasing(int16_t code) {
  ReleaseTheStore();
  // The cast keeps only the low byte, so a code of -1 reaches DOS as 255.
  DosTerminate(uint8_t(code));
}

void ExitRestoring(int16_t code, const char* message) {
  ReleaseTheStore();
  if (ExitHooks.RestoreScreen) ExitHooks.RestoreScreen();
  if (message) WriteError(message);   // after the restore, so the screen does not cover it
  DosTerminate(uint8_t(code));
}
