// The store's EMS side: a thin layer over the expanded memory manager. Every failed manager
// call ends the program.
#pragma once
#include <cstdint>
#include "pc/types.h"

bool EmsPresent();   // the manager's name stands where the INT 67h vector leads
int16_t EmsPageFrame(uint16_t* physicalPage, FarAddress* frame);
uint16_t EmsAllocate(uint16_t pages);
void EmsMap(uint16_t handle, uint8_t physical, uint16_t logical);
void EmsFree(uint16_t handle);
