// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "pc/ems.h"
void EmsManagerReset(uint32_t) {}
void Int67(Regs& regs) { regs.SetAH(0x80); }
void EmsFailCall(uint8_t, int) {}
bool EmsAnyAllocated() { return false; }
