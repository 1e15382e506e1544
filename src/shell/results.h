// The program's signed result codes.
#pragma once
#include <cstdint>

constexpr int16_t ResultOk = 0;
constexpr int16_t ResultNotGif = 1;          // a file that is not a readable GIF
constexpr int16_t ResultStop = -1;           // a key check asked to stop; no code-size byte; no entry
constexpr int16_t ResultBadCodeSize = -20;   // LZW minimum code size outside 2 to 9
constexpr int16_t ResultNoEntry = -1;        // a list index or a mode number with no entry
