// The program's signed result codes: one set for each kind of result, so that a value means one
// thing wherever it is tested.
#pragma once
#include <cstdint>

// Reading and decoding a GIF file (ReadGif, OpenEntry, LzwDecode).
constexpr int16_t ResultOk = 0;
constexpr int16_t ResultNotGif = 1;          // a file that is not a readable GIF
constexpr int16_t ResultStop = -1;           // the decode: the row sink stopped it, or no code-size byte
constexpr int16_t ResultBadCodeSize = -20;   // LZW minimum code size outside 2 to 9

// A key check during a decode (KeyCheckToScreen, KeyCheckToStore) and a command run from one
// (Delete): the decode goes on, or stops.
constexpr int16_t KeyGoOn = 0;
constexpr int16_t KeyStop = -1;

// A row sink's answer to the decoder (StoreRow): the row is taken, or the decode stops; the
// decoder hands a stop back as its own ResultStop.
constexpr int16_t RowTaken = 0;
constexpr int16_t RowStop = -1;

// A look-up by number or index (FindMode, StepMode, RemoveEntry).
constexpr int16_t LookupFound = 0;
constexpr int16_t LookupNoEntry = -1;
