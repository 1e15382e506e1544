// The LZW decoder of GIF image data: codes LSB first in sub-blocks, read from a byte source, rows
// handed to a row sink. It knows nothing of files or screens: both come in with each call.
#pragma once
#include <cstdint>
#include "base/results.h"

// Reads up to count bytes of the data into buffer; the number delivered (fewer only at the end of
// the data or at a failed read), or -1 when a read fails before any byte.
using ByteSource = int32_t (*)(uint8_t* buffer, uint16_t count);
// Takes one finished row of count palette indices; RowResult::Stop stops the decode, which then
// gives GifResult::Stop.
using RowSink = RowResult (*)(uint8_t* row, int16_t count);

constexpr int LzwTableSize = 4096;
constexpr int LzwGatherSize = 32768;   // sub-block payload gathered ahead of the code reader
constexpr int LzwGatherPad = 16;       // zeros past the gathered bytes for 8-byte loads
constexpr int LzwGatherRoom = 4096;    // the least room a gather reads into
constexpr int LzwPendingSegments = 16;

// StringInfo, the table word of a string for the writer: its length in the low 16 bits (of which
// 12 are used, so the half is the length) and its first pixel in the top byte. Clear and end code carry a length no row
// holds.
constexpr uint32_t LzwLengthBits = 0xFFF;
constexpr uint32_t LzwFirstShift = 24;
// ChunkPrefix: in the low half the code of the string without its last chunk, in the high half
// the code of the string without its last two.
constexpr uint32_t LzwChunkCode = 0xFFFF;

// Part of a sub-block gathered in this pass that BlockBuffer has yet to take: Count bytes at
// Gathered[At], from byte From of the sub-block on.
struct LzwSegment {
  uint16_t At;
  uint8_t From;
  uint16_t Count;
};

struct LzwStateRecord {
  // Code widths and the table's extent, set up by StartLzwPicture and moved by clear codes.
  int16_t MinimumCodeSize = 0;
  int16_t CodeSize = 0;
  int16_t TopSlot = 0;
  int16_t ClearCode = 0;
  int16_t EndCode = 0;
  int16_t FirstFree = 0;
  int16_t NextFree = 0;
  // The codes below this hold their roots (a pixel each): a decode writes no entry below its
  // clear code, so a picture needs only the roots the last one's clear code cut off.
  int16_t RootsKept = 0;
  int16_t Started = 0;   // a picture has started on the record since it was last reset

  // The string table in the writer's form (see lzw.cpp): read for every code, so kept small.
  uint64_t LastPixels[LzwTableSize] = {};
  uint32_t StringInfo[LzwTableSize] = {};
  uint32_t ChunkPrefix[LzwTableSize] = {};

  // The same table in its plain form (see lzw.cpp), and the stack a chain is walked into.
  uint16_t Prefix[LzwTableSize] = {};
  uint8_t Suffix[LzwTableSize] = {};
  uint8_t PixelStack[LzwTableSize] = {};

  // The code reader: the file's bytes read straight into Gathered and the sub-blocks' length
  // bytes squeezed out, read by bit position. BlockLength and BlockLeft: the sub-block being
  // gathered and how many of its bytes are still to come (0: a length byte is next).
  uint8_t Gathered[LzwGatherSize + LzwGatherPad] = {};
  uint32_t GatheredBytes = 0;
  uint32_t BitPosition = 0;
  uint16_t DataEnded = 0;   // the byte after the gathered ones cannot be taken
  uint16_t BlockLength = 0;
  uint16_t BlockLeft = 0;

  // BlockBuffer holds the sub-blocks read so far as a whole-sub-block read into one 256-byte
  // buffer leaves it: a sub-block cut short by the end of the file keeps those bytes past its end.
  // It takes each pass's sub-blocks at the end of the pass, from Pending.
  uint8_t BlockBuffer[256] = {};
  LzwSegment Pending[LzwPendingSegments] = {};
  uint16_t PendingCount = 0;

  // A string that crosses the end of a row is written here first.
  uint8_t Spill[LzwTableSize + LzwGatherPad] = {};
};
extern LzwStateRecord LzwState;

// LzwState back to its first values.
void ResetLzwState();
// Decodes the image data that source delivers (the code-size byte, then the sub-blocks) into rows
// of rowLength (1 to 2048) pixels, assembled in row, which must have RowBufferSlack bytes of room
// past rowLength, and hands each to sink once it is full. GifResult::Ok at the end code or when the
// data run out, GifResult::Stop without a code-size byte, GifResult::BadCodeSize for a minimum code size
// outside 2 to 9, or GifResult::Stop when the sink stopped it.
[[nodiscard]] GifResult LzwDecode(ByteSource source, RowSink sink, int16_t rowLength, uint8_t* row);
