// Real-mode memory: 1 MB reached by segment and offset, conventional RAM below A0000h and device
// regions above it (video window, text buffer, video ROM, EMS frame) that their devices map.
#pragma once
#include <cstdint>
#include "pc/far_memory.h"
#include "pc/types.h"

// A device's window onto the address space, [Start, End) in linear addresses.
struct MemoryRegion {
  uint32_t Start = 0;
  uint32_t End = 0;
  uint8_t (*Read)(uint32_t linear) = nullptr;
  void (*Write)(uint32_t linear, uint8_t value) = nullptr;
  // Block forms; the range never leaves the region. Null: byte by byte.
  void (*ReadBlock)(uint32_t linear, uint8_t* destination, uint32_t count) = nullptr;
  void (*WriteBlock)(uint32_t linear, const uint8_t* source, uint32_t count) = nullptr;
};

constexpr uint32_t ConventionalSize = 0xA0000;
constexpr int MaxRegions = 16;

constexpr uint32_t WrittenPageSize = 0x1000;

struct MemoryRecord {
  uint8_t Conventional[ConventionalSize] = {};
  // Which 4 KB pages of conventional memory were written since the last reset: a reset zeroes
  // only those, so the pages a run never uses are never made real.
  bool Written[ConventionalSize / WrittenPageSize] = {};
  MemoryRegion Regions[MaxRegions] = {};
  int RegionCount = 0;
};
extern MemoryRecord Memory;

// Adds a region, or replaces the one that starts at the same address.
void MapRegion(const MemoryRegion& region);

inline uint32_t Linear(uint16_t segment, uint16_t offset) { return ((uint32_t(segment) << 4) + offset) & 0xFFFFF; }
