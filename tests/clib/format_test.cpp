// The formatter of the DOS build's C library: the conversions the program writes, against the
// host's snprintf, for every room the buffer may have.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "clib/clib.h"

namespace {

// Formats with both at every buffer size from 0 to past the text's length: the texts written,
// the zero after them and the returned lengths are the same.
template <typename... Args>
void ExpectLikeHost(const char* format, Args... args) {
  SCOPED_TRACE(format);
  char full[256];
  const int length = std::snprintf(full, sizeof full, format, args...);
  ASSERT_GE(length, 0);
  for (size_t size = 0; size <= size_t(length) + 2; ++size) {
    SCOPED_TRACE(size);
    std::string ours(size + 4, '#'), theirs(size + 4, '#');
    EXPECT_EQ(clib::snprintf(ours.data(), size, format, args...), length);
    EXPECT_EQ(std::snprintf(theirs.data(), size, format, args...), length);
    EXPECT_EQ(ours, theirs);
  }
}

TEST(ClibFormat, WritesWhatTheHostWritesAtEveryBufferSize) {
  ExpectLikeHost("video card does not support mode %x\n", 0x105u);
  ExpectLikeHost("unable to allocate %d 16K pages of EMS memory\n", 48);
  ExpectLikeHost(" Delete %s? ", "BEACH.GIF");
  ExpectLikeHost("%s%s%s%s", "C:\\PICS", "\\", "SUNSET", ".GIF");
  ExpectLikeHost("%s\\%s", "C:\\A", "B.GIF");
  ExpectLikeHost(" %s %dx%dx%d %ldK ", "PHOTO1K", 1024, 768, 256, 412L);
  ExpectLikeHost(" %s cannot be read ", "BROKEN.GIF");
  ExpectLikeHost("%s", "");
}

TEST(ClibFormat, IntegersAtTheirLimitsWidthsAndFlags) {
  ExpectLikeHost("%d %d %d", 0, INT_MIN, INT_MAX);
  ExpectLikeHost("%ld %ld %lu", LONG_MIN, LONG_MAX, ULONG_MAX);
  ExpectLikeHost("%u %x %X %lx", UINT_MAX, 0xABCDEFu, 0xABCDEFu, 0xFEDCBA98ul);
  ExpectLikeHost("[%5d] [%-5d] [%05d] [%05d] [%-05d]", 42, 42, 42, -42, 7);
  ExpectLikeHost("[%3s] [%-6s] [%.2s] [%8.3s] [%*d]", "abcd", "ab", "abcd", "abcd", 6, 12);
  ExpectLikeHost("%c%c%c %i %%", 'A', 'b', '\\', -3);
}

}   // namespace
