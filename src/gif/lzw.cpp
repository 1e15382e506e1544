// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "gif/lzw.h"
LzwStateRecord LzwState;
void ResetLzw() { LzwState = LzwStateRecord{}; }
int16_t LzwDecode(int16_t, uint8_t*) { return -1; }
void LzwReset(int16_t) {}
int16_t NextCode() { return -1; }
