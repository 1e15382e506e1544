// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "files/picker.h"
#include "pc/dos.h"
void RunPicker() { DosTerminate(0); }
