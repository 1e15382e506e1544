// The LZW decoder in its compact form, for a build whose code and data must each fit one 64 KB
// segment: one code loop for every code width, the string table as prefix and suffix, each
// string walked into a stack. It takes the same streams and gives the same rows and results as
// LzwDecode; the build with VIEWER_SMALL_DATA defined takes it as LzwDecode.
#pragma once
#include <cstdint>
#include "gif/lzw.h"

struct CompactLzwRecord {
  uint16_t Prefix[LzwTableSize] = {};
  uint8_t Suffix[LzwTableSize] = {};
  uint8_t Stack[LzwTableSize] = {};
  // The sub-block being read: as a read of its whole length into this buffer leaves it, so a
  // sub-block cut short by the end of the file keeps the bytes of the one before past its end.
  uint8_t Block[256] = {};
  uint16_t BlockAt = 0;
  uint16_t BlockLeft = 0;
  uint16_t Ended = 0;
  uint16_t Bits = 0;      // bits of Current not yet taken
  uint16_t Current = 0;   // the byte the next code starts in
};
extern CompactLzwRecord CompactLzw;

void ResetCompactLzw();
// As LzwDecode (gif/lzw.h); the row needs no room past rowLength.
[[nodiscard]] GifResult CompactLzwDecode(ByteSource source, RowSink sink, int16_t rowLength, uint8_t* row);
