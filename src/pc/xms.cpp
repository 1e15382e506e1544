// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "pc/xms.h"
void XmsDriverReset(uint32_t) {}
void Int2F(Regs&) {}
void XmsCall(FarAddress, Regs& regs, const XmsMoveRecord*) { regs.AX = 0; }
void XmsFailCall(uint8_t, int) {}
bool XmsAnyAllocated() { return false; }
