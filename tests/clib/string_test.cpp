// The string and memory functions of the DOS build's C library, against the host's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clib/clib.h"

namespace {

// Copies and moves at every overlap of a 16-byte span, forwards and backwards, and of length 0.
TEST(ClibString, CopiesAndMovesAsTheHostLibraryAtEveryOverlap) {
  for (size_t from = 0; from < 16; ++from) {
    for (size_t to = 0; to < 16; ++to) {
      // Both ranges end at or before byte 24 of the 32, so a write running past the end shows up
      // in the untouched tail when the whole vectors are compared.
      for (size_t count = 0; from + count <= 24 && to + count <= 24; count += 3) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to << " x " << count);
        std::vector<uint8_t> ours(32), theirs(32);
        // The 32 values run from 1 to 218 without a repeat, so a byte copied from the wrong place
        // cannot match by chance.
        for (size_t i = 0; i < 32; ++i) ours[i] = theirs[i] = uint8_t(i * 7 + 1);
        EXPECT_EQ(clib::memmove(ours.data() + to, ours.data() + from, count), ours.data() + to);
        std::memmove(theirs.data() + to, theirs.data() + from, count);
        ASSERT_EQ(ours, theirs);
        // memcpy is undefined for overlapping ranges, so it is tried only where they do not meet:
        // from 0 to 3, a count of 3 passes (3 <= 3) and a count of 6 is skipped.
        const bool apart = from + count <= to || to + count <= from;
        if (!apart) continue;
        EXPECT_EQ(clib::memcpy(ours.data() + to, ours.data() + from, count), ours.data() + to);
        std::memcpy(theirs.data() + to, theirs.data() + from, count);
        ASSERT_EQ(ours, theirs);
      }
    }
  }
}

TEST(ClibString, SetsAndComparesBytesAsUnsigned) {
  uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(clib::memset(block + 2, 0x1FF, 4), block + 2);   // the value is taken as a byte
  const uint8_t want[8] = {1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 7, 8};
  EXPECT_EQ(std::memcmp(block, want, 8), 0);
  struct Case {
    const char* A;
    const char* B;
    size_t Count;
  };
  // The byte 80h must rank above 7Fh; compared as signed characters it would be -128 and rank
  // below.
  const Case cases[] = {{"abc", "abd", 3}, {"abc", "abd", 2}, {"\x80", "\x7F", 1}, {"", "", 0}, {"b", "a", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.A);
    const int ours = clib::memcmp(c.A, c.B, c.Count);
    const int theirs = std::memcmp(c.A, c.B, c.Count);
    // Only the sign of the result is defined, so the two libraries may return different numbers.
    EXPECT_EQ(ours < 0, theirs < 0);
    EXPECT_EQ(ours > 0, theirs > 0);
  }
}

TEST(ClibString, StringFunctionsAgreeWithTheHostLibrary) {
  // The last text ends at its embedded zero and reads as "ab".
  const char* texts[] = {"", "a", "PICTURE.GIF", "C:\\PICS\\A.GIF", "\xE9t\xE9", "ab\0cd"};
  for (const char* a : texts) {
    SCOPED_TRACE(a);
    EXPECT_EQ(clib::strlen(a), std::strlen(a));
    // Searching for 0 must find the terminator, and 'z' is in none of the texts, so that result is
    // null.
    for (int c : {0, int('A'), int('\\'), int('.'), 0xE9, int('z')})
      EXPECT_EQ(clib::strchr(a, c), std::strchr(a, c)) << c;
    for (const char* b : texts) {
      const int ours = clib::strcmp(a, b), theirs = std::strcmp(a, b);
      EXPECT_EQ(ours < 0, theirs < 0) << b;
      EXPECT_EQ(ours > 0, theirs > 0) << b;
      // With n 1, "a" equals "ab"; 40 is past every text, so the comparison must stop at the
      // terminator.
      for (size_t n : {0, 1, 3, 40}) {
        const int ourN = clib::strncmp(a, b, n), theirN = std::strncmp(a, b, n);
        EXPECT_EQ(ourN < 0, theirN < 0) << b << " " << n;
        EXPECT_EQ(ourN > 0, theirN > 0) << b << " " << n;
      }
    }
  }
}

// strncpy pads with zeros and leaves a longer source unterminated; strcpy copies the zero.
TEST(ClibString, CopiesStringsWithTheirPaddingAndTerminator) {
  for (size_t n : {0, 1, 4, 5, 9}) {
    SCOPED_TRACE(n);
    std::string ours(12, '#'), theirs(12, '#');
    EXPECT_EQ(clib::strncpy(ours.data(), "ABCD", n), ours.data());
    std::strncpy(theirs.data(), "ABCD", n);
    EXPECT_EQ(ours, theirs);
  }
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(clib::strcpy(buffer, "ABC"), buffer);
  // The four '#' after the zero show that nothing is written beyond the terminator.
  EXPECT_EQ(std::memcmp(buffer, "ABC\0####", 8), 0);
}

}   // namespace
