// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "shell/exits.h"
#include "pc/dos.h"
ExitStateRecord ExitState;
void ResetExits() { ExitState = ExitStateRecord{}; }
int16_t ReleaseStore() { return 0; }
void ExitReleasing(int16_t code) { DosTerminate(uint8_t(code)); }
void ExitRestoring(int16_t code, const char*) { DosTerminate(uint8_t(code)); }
int16_t BreakHandler() { return 0; }
void WriteError(const char*) {}
