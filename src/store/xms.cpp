// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "store/xms.h"
XmsDriverRecord XmsDriver;
void ResetXmsDriver() { XmsDriver = XmsDriverRecord{}; }
int16_t XmsInit() { return -1; }
uint16_t XmsAllocate(uint16_t) { return 0; }
int16_t XmsFree(uint16_t) { return 0; }
int16_t BufferToXms(uint16_t, uint32_t, uint32_t, uint8_t*) { return 1; }
int16_t XmsToBuffer(uint16_t, uint32_t, uint32_t, uint8_t*) { return 1; }
