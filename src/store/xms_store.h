// The store's XMS side: the extended memory driver found through INT 2Fh and called through
// its entry address, as a thin layer the row sink moves rows with.
#pragma once
#include <cstdint>
#include "pc/types.h"

struct XmsStoreRecord {
  FarAddress XmsEntry;   // all zero until XmsInit finds the driver
};
extern XmsStoreRecord XmsStore;

void ResetXmsStore();
constexpr int16_t XmsFound = 0;
constexpr int16_t XmsNotFound = -1;
int16_t XmsInit();   // XmsFound when the driver answers, its entry then in XmsStore
uint16_t XmsAllocate(uint16_t kilobytes);
void XmsFree(uint16_t handle);
// Block moves between a program buffer and the XMS block; false when the driver refused.
bool BufferToXms(uint16_t handle, uint32_t length, uint32_t offset, uint8_t* buffer);
bool XmsToBuffer(uint16_t handle, uint32_t length, uint32_t offset, uint8_t* buffer);
