// The GIF flavour of LZW: codes written at the width a decoder reads them (growing from the
// minimum code size plus one up to 12 bits), clear codes that reset the table, packed least
// significant bit first. The --gif output and the test fixtures' encoder both use it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct LzwOptions {
  int MinCodeSize = 8;         // 2 to 11: roots 0 .. 2^size - 1, the clear code 2^size
  bool ClearWhenFull = true;   // false: the table fills to 4095, codes go on at 12 bits
  int LeadingClears = 1;       // clear codes written at each reset; 0: the table is never reset
  bool FirstClear = true;      // false: the data begin with a pixel code (a decoder takes the
                               // start as a clear)
  int ClearEvery = 0;          // > 0: a reset after every so many codes, wanted or not
  bool EndCode = true;         // end with the end-of-information code
};

// Appends the code stream of count pixels to out; each pixel's bits above the code size are
// dropped.
void LzwEncode(const uint8_t* pixels, size_t count, const LzwOptions& options, std::vector<uint8_t>& out);

// Packs the codes as they are, each at the width a decoder reads it at: the width starts at
// minCodeSize + 1, returns there after a clear code and grows when the decoder's next free code
// reaches the current width's limit (one entry per code after the first).
std::vector<uint8_t> LzwPackCodes(int minCodeSize, const std::vector<int>& codes);
