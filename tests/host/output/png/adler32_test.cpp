#include "host/output/png/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

// The checksum equals zlib's for lengths around the vector step and the reduction block, for
// random bytes and for bytes all FFh (the largest sums), whole and continued from a split.
TEST(Adler32, EqualsZlibsChecksumWholeAndContinued) {
  std::mt19937 random(7);
  for (bool largest : {false, true}) {
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 5551u, 5552u, 5553u, 11104u, 70001u, 787200u}) {
      std::vector<uint8_t> data(length);
      for (uint8_t& byte : data) byte = largest ? 0xFF : uint8_t(random());
      const uint32_t expected = uint32_t(adler32(adler32(0, nullptr, 0), data.data(), uInt(length)));
      EXPECT_EQ(Adler32(Adler32Start, data.data(), length), expected) << length << (largest ? " FFh" : " random");
      const size_t split = length / 3;
      const uint32_t first = Adler32(Adler32Start, data.data(), split);
      EXPECT_EQ(Adler32(first, data.data() + split, length - split), expected) << length << " split";
    }
  }
}
