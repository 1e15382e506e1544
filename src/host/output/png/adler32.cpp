// Adler-32: s1 is 1 plus the sum of the bytes, s2 the sum of each step's s1, both modulo 65521.
// Sixteen bytes a step where SSE2 is there: a step adds 16 times the s1 before it and each byte
// weighted by 16 less its place, so the sums of a block of steps are kept in vector lanes and
// reduced once per block, short enough that no 32-bit lane overflows.
#include "host/output/png/adler32.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

constexpr uint32_t AdlerBase = 65521;
constexpr size_t AdlerBlock = 5552;   // the most bytes before s2 could pass 2^32

#ifdef __SSE2__
static uint32_t Sum(__m128i lanes) {
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0x4E));
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0xB1));
  return uint32_t(_mm_cvtsi128_si32(lanes));
}

// Whole steps of one block: the steps' own part of s2, and the sum of their bytes.
static void Steps(const uint8_t* data, size_t steps, uint64_t& s1, uint64_t& s2) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i bytes = zero, before = zero, weighted = zero;
  for (size_t i = 0; i < steps; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i * 16));
    before = _mm_add_epi32(before, bytes);
    bytes = _mm_add_epi32(bytes, _mm_sad_epu8(v, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh));
  }
  s2 += 16 * steps * s1 + 16 * uint64_t(Sum(before)) + Sum(weighted);
  s1 += Sum(bytes);
}
#endif

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t length) {
  uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  while (length > 0) {
    size_t block = length < AdlerBlock ? length : AdlerBlock;
    length -= block;
#ifdef __SSE2__
    const size_t steps = block / 16;
    Steps(data, steps, s1, s2);
    data += steps * 16;
    block -= steps * 16;
#endif
    for (; block > 0; --block) {
      s1 += *data++;
      s2 += s1;
    }
    s1 %= AdlerBase;
    s2 %= AdlerBase;
  }
  return uint32_t(s2 << 16 | s1);
}
