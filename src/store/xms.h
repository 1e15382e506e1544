// The program's XMS driver: found through INT 2Fh, called through its entry address.
#pragma once
#include <cstdint>
#include "pc/types.h"

struct XmsDriverRecord {
  FarAddress XmsEntry;
  uint16_t Ready = 0;
};
extern XmsDriverRecord XmsDriver;

void ResetXmsDriver();
int16_t XmsInit();
uint16_t XmsAllocate(uint16_t kilobytes);
int16_t XmsFree(uint16_t handle);
int16_t BufferToXms(uint16_t handle, uint32_t length, uint32_t offset, uint8_t* buffer);
int16_t XmsToBuffer(uint16_t handle, uint32_t length, uint32_t offset, uint8_t* buffer);
