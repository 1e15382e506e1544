// Real-mode memory: conventional RAM and the device regions above it.
#include "pc/memory.h"
#include "pc/devices.h"

#include <cstring>

MemoryRecord Memory;

void MemoryReset() {
  for (uint32_t page = 0; page < ConventionalSize / WrittenPageSize; ++page) {
    if (!Memory.Written[page]) continue;
    std::memset(Memory.Conventional + page * WrittenPageSize, 0, WrittenPageSize);
    Memory.Written[page] = false;
  }
  for (MemoryRegion& region : Memory.Regions) region = MemoryRegion{};
  Memory.RegionCount = 0;
}

void MapRegion(const MemoryRegion& region) {
  for (int i = 0; i < Memory.RegionCount; ++i) {
    if (Memory.Regions[i].Start == region.Start) {
      Memory.Regions[i] = region;
      return;
    }
  }
  if (Memory.RegionCount < MaxRegions) Memory.Regions[Memory.RegionCount++] = region;
}

static const MemoryRegion* FindRegion(uint32_t linear) {
  for (int i = 0; i < Memory.RegionCount; ++i) {
    const MemoryRegion& region = Memory.Regions[i];
    if (linear >= region.Start && linear < region.End) return &region;
  }
  return nullptr;
}

static uint8_t ReadLinear(uint32_t linear) {
  if (linear < ConventionalSize) return Memory.Conventional[linear];
  const MemoryRegion* region = FindRegion(linear);
  return region && region->Read ? region->Read(linear) : 0xFF;   // no memory there
}

// Marks the conventional pages of [linear, linear + count) as written.
static void MarkWritten(uint32_t linear, uint32_t count) {
  for (uint32_t page = linear / WrittenPageSize; page <= (linear + count - 1) / WrittenPageSize; ++page)
    Memory.Written[page] = true;
}

static void WriteLinear(uint32_t linear, uint8_t value) {
  if (linear < ConventionalSize) {
    Memory.Conventional[linear] = value;
    Memory.Written[linear / WrittenPageSize] = true;
    return;
  }
  const MemoryRegion* region = FindRegion(linear);
  if (region && region->Write) region->Write(linear, value);
}

uint8_t FarRead8(uint16_t segment, uint16_t offset) { return ReadLinear(Linear(segment, offset)); }

// A word that lies in one region goes to it as one run of two bytes (a text cell, say), the region
// looked up once; a word across a region's end or the segment's is two bytes.
static const MemoryRegion* WordRegion(uint16_t offset, uint32_t linear) {
  if (offset == 0xFFFF || linear < ConventionalSize) return nullptr;
  const MemoryRegion* region = FindRegion(linear);
  return region && linear + 1 < region->End ? region : nullptr;
}

uint16_t FarRead16(uint16_t segment, uint16_t offset) {
  const uint32_t linear = Linear(segment, offset);
  const MemoryRegion* region = WordRegion(offset, linear);
  if (region && region->ReadBlock) {
    uint8_t bytes[2];
    region->ReadBlock(linear, bytes, 2);
    return uint16_t(bytes[0] | bytes[1] << 8);
  }
  return uint16_t(FarRead8(segment, offset) | FarRead8(segment, uint16_t(offset + 1)) << 8);
}

void FarWrite8(uint16_t segment, uint16_t offset, uint8_t value) { WriteLinear(Linear(segment, offset), value); }

void FarWrite16(uint16_t segment, uint16_t offset, uint16_t value) {
  const uint32_t linear = Linear(segment, offset);
  const MemoryRegion* region = WordRegion(offset, linear);
  if (region && region->WriteBlock) {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    region->WriteBlock(linear, bytes, 2);
    return;
  }
  FarWrite8(segment, offset, uint8_t(value));
  FarWrite8(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

// The largest run from linear that stays inside one region (or inside plain RAM / empty space),
// inside the segment's offset range and the 1 MB space.
static uint32_t RunLength(uint32_t linear, uint32_t wanted, const MemoryRegion*& region) {
  region = nullptr;
  uint32_t limit = 0x100000;
  if (linear < ConventionalSize) {
    limit = ConventionalSize;
  } else {
    region = FindRegion(linear);
    if (region) limit = region->End;
  }
  uint32_t run = limit - linear;
  return run < wanted ? run : wanted;
}

// Splits count bytes from segment:offset (the offset wrapping within the segment) into runs that
// each stay in one region, and hands each to copy(linear, region, run, done) with the bytes done
// before it.
template <typename Copy>
static void ForEachRun(uint16_t segment, uint16_t offset, uint32_t count, Copy copy) {
  uint32_t done = 0;
  while (count > 0) {
    uint32_t inSegment = 0x10000u - offset;
    uint32_t wanted = count < inSegment ? count : inSegment;
    uint32_t linear = Linear(segment, offset);
    const MemoryRegion* region;
    uint32_t run = RunLength(linear, wanted, region);
    copy(linear, region, run, done);
    done += run;
    count -= run;
    offset = uint16_t(offset + run);
  }
}

void FarReadBlock(uint8_t* destination, uint16_t segment, uint16_t offset, uint32_t count) {
  ForEachRun(segment, offset, count, [&](uint32_t linear, const MemoryRegion* region, uint32_t run, uint32_t done) {
    uint8_t* to = destination + done;
    if (linear < ConventionalSize) {
      std::memcpy(to, Memory.Conventional + linear, run);
    } else if (region && region->ReadBlock) {
      region->ReadBlock(linear, to, run);
    } else {
      for (uint32_t i = 0; i < run; ++i) to[i] = ReadLinear(linear + i);
    }
  });
}

void FarWriteBlock(uint16_t segment, uint16_t offset, const uint8_t* source, uint32_t count) {
  ForEachRun(segment, offset, count, [&](uint32_t linear, const MemoryRegion* region, uint32_t run, uint32_t done) {
    const uint8_t* from = source + done;
    if (linear < ConventionalSize) {
      std::memcpy(Memory.Conventional + linear, from, run);
      MarkWritten(linear, run);
    } else if (region && region->WriteBlock) {
      region->WriteBlock(linear, from, run);
    } else {
      for (uint32_t i = 0; i < run; ++i) WriteLinear(linear + i, from[i]);
    }
  });
}
