// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "display/mode_table.h"
ModeTableRecord ModeTable;
void ResetModeTable() { ModeTable = ModeTableRecord{}; }
int16_t FillModeTable(int16_t) { return 0; }
int16_t FindMode(uint16_t, ModeEntry&) { return -1; }
int16_t StepMode(uint16_t, int16_t) { return -1; }
