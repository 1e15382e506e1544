// Pixels and rows on the three screen layouts: banked 256-colour, mode 13h, planar 16-colour.
#pragma once
#include <cstdint>

void PutPixel(int16_t x, int16_t y, uint8_t colour);
uint8_t GetPixel(int16_t x, int16_t y);
void WriteRow(int16_t count, int16_t y, const uint8_t* pixels);
void ReadRow(int16_t count, int16_t y, uint8_t* destination);
