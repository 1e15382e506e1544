// The character fonts in code-page-437 order, converted from the system's console fonts when the
// card is built: 8 pixels wide, bit 7 the leftmost pixel, one byte per scan line.
#pragma once
#include <cstdint>

extern const uint8_t Font8x16[256 * 16];
extern const uint8_t Font8x14[256 * 14];
extern const uint8_t Font8x8[256 * 8];
