// Memory map and port dispatch of the PC core.
#include <gtest/gtest.h>

#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/ports.h"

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

}  // namespace
