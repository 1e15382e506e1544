// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "shell/startup.h"
#include "pc/dos.h"
void ResetProgram() {}
void ProgramMain(int, char**) { DosTerminate(0); }
