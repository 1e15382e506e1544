// Memory map and port dispatch of the PC core.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/devices.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/test_hooks.h"

namespace {

uint8_t RegionBytes[0x10000];
uint8_t ReadRegion(uint32_t linear) { return RegionBytes[linear - 0xD0000]; }
void WriteRegion(uint32_t linear, uint8_t value) { RegionBytes[linear - 0xD0000] = value; }

TEST(Memory, ConventionalMemoryIsReachedBySegmentAndOffset) {
  MemoryReset();
  FarWrite16(0x1234, 0x0010, 0xBEEF);
  EXPECT_EQ(FarRead8(0x1235, 0x0000), 0xEF);   // 1234:0010 and 1235:0000 are one address
  EXPECT_EQ(FarRead16(0x1234, 0x0010), 0xBEEF);
}

TEST(Memory, UnmappedAddressesReadFFAndIgnoreWrites) {
  MemoryReset();
  FarWrite8(0xD000, 0x0000, 0x12);
  EXPECT_EQ(FarRead8(0xD000, 0x0000), 0xFF);
}

TEST(Memory, BlockCopiesGoThroughTheRegionAndWrapInTheSegment) {
  MemoryReset();
  MapRegion(MemoryRegion{0xD0000, 0xE0000, ReadRegion, WriteRegion});
  const uint8_t bytes[4] = {1, 2, 3, 4};
  FarWriteBlock(0xD000, 0xFFFE, bytes, 4);   // the offset wraps to 0000 inside segment D000
  EXPECT_EQ(RegionBytes[0xFFFE], 1);
  EXPECT_EQ(RegionBytes[0xFFFF], 2);
  EXPECT_EQ(RegionBytes[0x0000], 3);
  EXPECT_EQ(RegionBytes[0x0001], 4);
  uint8_t back[4] = {};
  FarReadBlock(back, 0xD000, 0xFFFE, 4);
  EXPECT_EQ(0, memcmp(back, bytes, 4));
}

int BlockWrites = 0;
void WriteRegionBlock(uint32_t linear, const uint8_t* source, uint32_t count) {
  ++BlockWrites;
  std::copy(source, source + count, RegionBytes + (linear - 0xD0000));
}
void ReadRegionBlock(uint32_t linear, uint8_t* destination, uint32_t count) {
  std::copy(RegionBytes + (linear - 0xD0000), RegionBytes + (linear - 0xD0000) + count, destination);
}

// A word inside a region goes to it as one run; a word at the segment's last offset wraps within
// the segment, and one across the region's end writes only its byte inside.
TEST(Memory, WordsGoToTheirRegionWholeOrByteByByteAtAnEdge) {
  MemoryReset();
  std::fill(std::begin(RegionBytes), std::end(RegionBytes), 0);
  MapRegion(MemoryRegion{0xD0000, 0xE0000, ReadRegion, WriteRegion, ReadRegionBlock, WriteRegionBlock});
  BlockWrites = 0;
  FarWrite16(0xD000, 0x0010, 0xBEEF);
  EXPECT_EQ(BlockWrites, 1);
  EXPECT_EQ(RegionBytes[0x10], 0xEF);
  EXPECT_EQ(RegionBytes[0x11], 0xBE);
  EXPECT_EQ(FarRead16(0xD000, 0x0010), 0xBEEF);
  FarWrite16(0xD000, 0xFFFF, 0x1234);   // D000:FFFF, then D000:0000
  EXPECT_EQ(RegionBytes[0xFFFF], 0x34);
  EXPECT_EQ(RegionBytes[0x0000], 0x12);
  EXPECT_EQ(FarRead16(0xD000, 0xFFFF), 0x1234);
  FarWrite16(0xDFFF, 0x000F, 0x5678);   // DFFFFh in the region, E0000h outside it
  EXPECT_EQ(RegionBytes[0xFFFF], 0x78);
  EXPECT_EQ(FarRead16(0xDFFF, 0x000F), 0xFF78);
}

// A reset zeroes every byte written since the last one, however it was written, and memory
// never written reads 0 too.
TEST(Memory, ResetZeroesWhatWasWritten) {
  MemoryReset();
  std::vector<uint8_t> block(0x2345, 0xA7);
  FarWriteBlock(0x1000, 0x0FF0, block.data(), uint32_t(block.size()));   // crosses 4 KB pages
  FarWrite16(0x9FFF, 0x000E, 0xBEEF);                                    // the last two bytes
  FarWrite8(0x0000, 0x0000, 0x11);
  MemoryReset();
  std::vector<uint8_t> all(ConventionalSize);
  FarReadBlock(all.data(), 0x0000, 0x0000, 0x10000);
  for (uint16_t segment = 0x1000; segment < 0xA000; segment += 0x1000)
    FarReadBlock(all.data() + uint32_t(segment) * 16, segment, 0x0000, 0x10000);
  EXPECT_EQ(std::count(all.begin(), all.end(), 0), ptrdiff_t(ConventionalSize));
}

uint8_t LastOut[2];
void OutLatch(uint16_t port, uint8_t value) { LastOut[port & 1] = value; }
uint8_t InLatch(uint16_t port) { return LastOut[port & 1]; }

TEST(Ports, UndecodedPortsReadFFAndWordOutWritesIndexThenData) {
  PortsReset();
  EXPECT_EQ(PortIn8(0x3C5), 0xFF);
  MapPorts(0x3C4, 0x3C5, PortHandler{InLatch, OutLatch});
  std::vector<PortEvent> log;
  Ports.Log = &log;
  DisableInterrupts();
  PortOut16(0x3C4, 0x0F02);
  EnableInterrupts();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Port, 0x3C4);
  EXPECT_EQ(log[0].Value, 0x02);
  EXPECT_EQ(log[1].Port, 0x3C5);
  EXPECT_EQ(log[1].Value, 0x0F);
  EXPECT_FALSE(log[1].InterruptsEnabled);
  EXPECT_EQ(PortIn16(0x3C4), 0x0F02);
  Ports.Log = nullptr;
}

// A reset unmaps every port mapped before it, alone or in a range across 256-port runs.
TEST(Ports, ResetForgetsEveryMappedPort) {
  PortsReset();
  MapPort(0x0010, PortHandler{InLatch, OutLatch});
  MapPorts(0x46FE, 0x4701, PortHandler{InLatch, OutLatch});
  MapPort(0xFFFF, PortHandler{InLatch, OutLatch});
  PortOut8(0x4700, 0x33);
  EXPECT_EQ(PortIn8(0x4700), 0x33);
  PortsReset();
  for (uint16_t port : {0x0010, 0x46FE, 0x46FF, 0x4700, 0x4701, 0xFFFF}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(PortIn8(port), 0xFF);
  }
}

}   // namespace
