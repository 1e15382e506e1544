// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "control/command_loop.h"
#include "pc/dos.h"
LoopStateRecord LoopState;
void ResetLoopState() { LoopState = LoopStateRecord{}; }
void RunCommandLoop() { DosTerminate(0); }
void Advance() {}
void ReturnToRestartPoint() { throw RestartLoop{}; }
