// The compact LZW decoder: codes read bit by bit from the sub-blocks, each string walked down its
// prefix chain into a stack and popped into the row.
#include "gif/lzw_compact.h"

#include <cstring>

#include "base/results.h"
#include "gif/reader.h"

CompactLzwRecord CompactLzw;

// Cleared field by field: an assignment from a fresh record would put its 16 KB on the stack
// first, more than the DOS build's stack holds.
void ResetCompactLzw() {
  CompactLzwRecord& s = CompactLzw;
  std::memset(s.Prefix, 0, sizeof s.Prefix);
  std::memset(s.Suffix, 0, sizeof s.Suffix);
  std::memset(s.Stack, 0, sizeof s.Stack);
  std::memset(s.Block, 0, sizeof s.Block);
  s.BlockAt = s.BlockLeft = s.Ended = s.Bits = s.Current = 0;
}

namespace {

// One decode: the byte source, the row being filled and the sink of full rows, and the table's
// extent and width.
struct CompactCall {
  ByteSource Source;
  RowSink Sink;
  uint8_t* Row;
  int16_t Length;
  int16_t Filled;
  int16_t MinimumCodeSize;
  int16_t CodeSize;
  int16_t TopSlot;
  int16_t ClearCode;
  int16_t FirstFree;
  int16_t NextFree;
};

// How a step of the code loop ends.
constexpr int16_t Stopped = -1;   // the sink stopped the decode
constexpr int16_t GoOn = 0;
constexpr int16_t Ended = 1;    // the end code
constexpr int16_t RanOut = 2;   // the data ran out, or a chain longer than the stack

// The next byte of the image data, -1 once they end: at a zero length byte, a missing one, or a
// sub-block of which no byte could be read.
int16_t DataByte(CompactCall& d) {
  CompactLzwRecord& s = CompactLzw;
  if (s.BlockLeft == 0) {
    if (s.Ended) return -1;
    uint8_t length = 0;
    if (d.Source(&length, 1) < 1 || length == 0) return s.Ended = 1, -1;
    if (d.Source(s.Block, length) < 1) return s.Ended = 1, -1;
    s.BlockAt = 0;
    s.BlockLeft = length;
  }
  --s.BlockLeft;
  return s.Block[s.BlockAt++];
}

// The next code at CodeSize bits, least significant bit first; -1 when the data end inside it.
int16_t NextCode(CompactCall& d) {
  CompactLzwRecord& s = CompactLzw;
  int16_t b;
  if (s.Bits == 0) {
    if ((b = DataByte(d)) < 0) return -1;
    s.Current = uint16_t(b);
    s.Bits = 8;
  }
  uint32_t value = uint32_t(s.Current) >> (8 - s.Bits);
  while (d.CodeSize > int16_t(s.Bits)) {
    if ((b = DataByte(d)) < 0) return -1;
    s.Current = uint16_t(b);
    value |= uint32_t(b) << s.Bits;
    s.Bits = uint16_t(s.Bits + 8);
  }
  s.Bits = uint16_t(s.Bits - d.CodeSize);
  return int16_t(value & ((1u << d.CodeSize) - 1));
}

// Pops count pixels from the top of the stack into the row, handing over each row that fills.
int16_t PutPixels(CompactCall& d, int16_t count) {
  const uint8_t* pixel = CompactLzw.Stack + LzwTableSize - count;
  for (int16_t i = 0; i < count; ++i) {
    d.Row[d.Filled++] = pixel[i];
    if (d.Filled < d.Length) continue;
    d.Filled = 0;
    if (d.Sink(d.Row, d.Length) != RowResult::Taken) return Stopped;
  }
  return GoOn;
}

int16_t PutPixel(CompactCall& d, uint8_t pixel) {
  CompactLzw.Stack[LzwTableSize - 1] = pixel;
  return PutPixels(d, 1);
}

// The state of the code loop between codes.
struct Chain {
  int16_t Old = 0;
  int16_t First = 0;
};

// A clear code or the start of the data, and the first code after it: one pixel that adds no
// entry (0 when it is not below NextFree); clear codes in a row act as one.
int16_t StartTable(CompactCall& d, Chain& chain) {
  d.CodeSize = int16_t(d.MinimumCodeSize + 1);
  d.NextFree = d.FirstFree;
  d.TopSlot = int16_t(1 << d.CodeSize);
  int16_t c;
  do c = NextCode(d);
  while (c == d.ClearCode);
  if (c == d.ClearCode + 1) return Ended;
  if (c < 0) return RanOut;
  if (c >= d.NextFree) c = 0;
  chain.Old = chain.First = c;
  return PutPixel(d, uint8_t(c));
}

// One code after the first: its string walked into the stack (a code at or past NextFree is the
// old string and its first pixel), the new entry added while the table has room, the width grown
// when it is full, then the pixels.
int16_t TakeCode(CompactCall& d, Chain& chain, int16_t c) {
  CompactLzwRecord& s = CompactLzw;
  int16_t code = c;
  int16_t depth = 0;
  if (code >= d.NextFree) {
    s.Stack[LzwTableSize - ++depth] = uint8_t(chain.First);
    code = chain.Old;
  }
  while (code >= d.FirstFree) {
    if (depth == LzwTableSize) return RanOut;
    s.Stack[LzwTableSize - ++depth] = s.Suffix[code];
    code = int16_t(s.Prefix[code]);
  }
  if (depth == LzwTableSize) return RanOut;
  s.Stack[LzwTableSize - ++depth] = uint8_t(code);
  if (d.NextFree < d.TopSlot) {
    chain.First = code;
    s.Suffix[d.NextFree] = uint8_t(code);
    s.Prefix[d.NextFree] = uint16_t(chain.Old);
    ++d.NextFree;
    chain.Old = c;
  }
  if (d.NextFree >= d.TopSlot && d.CodeSize < 12) {
    d.TopSlot = int16_t(d.TopSlot << 1);
    ++d.CodeSize;
  }
  return PutPixels(d, depth);
}

int16_t RunCodes(CompactCall& d) {
  Chain chain;
  int16_t step = StartTable(d, chain);
  while (step == GoOn) {
    const int16_t c = NextCode(d);
    if (c == d.ClearCode + 1) return Ended;
    if (c < 0) return RanOut;
    step = c == d.ClearCode ? StartTable(d, chain) : TakeCode(d, chain, c);
  }
  return step;
}

}   // namespace

// At the end code a partly filled row goes to the sink with the pixels it holds; data that ran
// out drop it.
GifResult CompactLzwDecode(ByteSource source, RowSink sink, int16_t rowLength, uint8_t* row) {
  uint8_t size = 0;
  if (source(&size, 1) < 1) return GifResult::Stop;
  if (size < 2 || size > 9) return GifResult::BadCodeSize;
  if (rowLength < 1 || rowLength > RowBufferSize) return GifResult::Ok;
  CompactLzw.BlockLeft = CompactLzw.Ended = CompactLzw.Bits = 0;
  const int16_t clear = int16_t(1 << size);
  CompactCall d{source, sink, row, rowLength, 0, size, 0, 0, clear, int16_t(clear + 2), 0};
  const int16_t step = RunCodes(d);
  if (step == Stopped) return GifResult::Stop;
  if (step != Ended || d.Filled == 0) return GifResult::Ok;
  return DecodeAnswer(sink(row, d.Filled));
}

#ifdef VIEWER_SMALL_DATA
// The small build's decoder.
GifResult LzwDecode(ByteSource source, RowSink sink, int16_t rowLength, uint8_t* row) {
  return CompactLzwDecode(source, sink, rowLength, row);
}
void ResetLzwState() { ResetCompactLzw(); }
#endif
