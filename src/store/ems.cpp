// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "store/ems.h"
uint16_t EmsPresent() { return 0; }
int16_t EmsPageFrame(uint16_t*, FarAddress*) { return 0; }
uint16_t EmsAllocate(uint16_t) { return 0; }
int16_t EmsMap(uint16_t, uint8_t, uint16_t) { return 0; }
int16_t EmsFree(uint16_t) { return 0; }
