// The heap of the DOS build's C library over a block of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "clib/clib.h"

namespace {

struct HeapFixture : testing::Test {
  std::vector<uint8_t> Memory = std::vector<uint8_t>(16384 + 3);
  void SetUp() override { clib::HeapInit(Memory.data() + 3, 16384); }   // a start off alignment
  bool Inside(const void* p, size_t n) const {
    const auto* b = static_cast<const uint8_t*>(p);
    return b >= Memory.data() && b + n <= Memory.data() + Memory.size();
  }
};

// Blocks are aligned, lie inside the heap and do not overlap: each keeps the bytes written into
// it while others are taken and freed in a random order. Once all are freed the heap is one
// block again, as large as at the start.
TEST_F(HeapFixture, BlocksKeepTheirBytesAndFreedOnesMergeBack) {
  const size_t whole = clib::HeapLargestFree();
  EXPECT_GT(whole, 16000u);
  struct Block {
    uint8_t* At;
    size_t Size;
    uint8_t Fill;
  };
  std::vector<Block> live;
  uint32_t seed = 5;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 3000; ++step) {
    if (!live.empty() && next(3) == 0) {
      const size_t i = next(uint32_t(live.size()));
      for (size_t k = 0; k < live[i].Size; ++k) ASSERT_EQ(live[i].At[k], live[i].Fill) << "step " << step;
      clib::free(live[i].At);
      live.erase(live.begin() + long(i));
      continue;
    }
    const size_t size = next(8) == 0 ? next(3000) : next(60);
    auto* at = static_cast<uint8_t*>(clib::malloc(size));
    if (!at) continue;   // full for now
    ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % 4, 0u);
    ASSERT_TRUE(Inside(at, size));
    const uint8_t fill = uint8_t(step);
    std::memset(at, fill, size);
    live.push_back({at, size, fill});
  }
  for (const Block& b : live) {
    for (size_t k = 0; k < b.Size; ++k) ASSERT_EQ(b.At[k], b.Fill);
    clib::free(b.At);
  }
  EXPECT_EQ(clib::HeapLargestFree(), whole);
}

TEST_F(HeapFixture, TooLargeFailsAndAFreedBlockIsUsedAgain) {
  EXPECT_EQ(clib::malloc(20000), nullptr);
  EXPECT_EQ(clib::malloc(clib::HeapLargestFree() + 1), nullptr);
  void* a = clib::malloc(100);
  void* b = clib::malloc(100);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  clib::free(a);
  EXPECT_EQ(clib::malloc(80), a) << "the first block that fits";
  clib::free(nullptr);   // nothing happens
  void* rest = clib::malloc(clib::HeapLargestFree());
  ASSERT_NE(rest, nullptr);
  // What is left are the pieces cut off the blocks taken.
  EXPECT_LT(clib::HeapLargestFree(), 100u);
  EXPECT_EQ(clib::malloc(clib::HeapLargestFree() + 1), nullptr);
}

// Freed neighbours on both sides become one block that a larger request fits.
TEST_F(HeapFixture, FreeMergesWithTheBlocksOnBothSides) {
  void* blocks[5];
  for (void*& b : blocks) b = clib::malloc(1000);
  void* tail = clib::malloc(clib::HeapLargestFree());
  ASSERT_NE(tail, nullptr);
  clib::free(blocks[1]);
  clib::free(blocks[3]);
  EXPECT_EQ(clib::malloc(2500), nullptr);
  clib::free(blocks[2]);   // joins 1 and 3
  EXPECT_EQ(clib::malloc(2500), blocks[1]);
}

}   // namespace
