// The Adler-32 checksum that ends a zlib stream, for the PNG files whose image data are stored
// rather than compressed.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t Adler32Start = 1;

// The checksum of data following the bytes `adler` is the checksum of.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t length);
