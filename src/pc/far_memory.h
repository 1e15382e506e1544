// Real-mode memory by segment and offset, as the program reaches it on either PC: the emulated
// one (pc/memory.cpp) and the real one (realpc/machine.cpp).
#pragma once
#include <cstdint>

uint8_t FarRead8(uint16_t segment, uint16_t offset);
uint16_t FarRead16(uint16_t segment, uint16_t offset);
void FarWrite8(uint16_t segment, uint16_t offset, uint8_t value);
void FarWrite16(uint16_t segment, uint16_t offset, uint16_t value);
// Block copies between program memory and segment:offset; the offset wraps within the segment.
void FarReadBlock(uint8_t* destination, uint16_t segment, uint16_t offset, uint32_t count);
void FarWriteBlock(uint16_t segment, uint16_t offset, const uint8_t* source, uint32_t count);
