// The plain decoder: each step as the algorithm states it, nothing read ahead.
#include "gif/plain_lzw.h"

#include <cstddef>

namespace {

// Decodes LZW image data into rows, as a reference result for the tests. Plain turns sub-blocks
// into bytes and bytes into codes of CodeSize bits; PlainLzwDecode expands the codes through its
// prefix and suffix tables and sets CodeSize as the table grows. A change of width must therefore
// come before the next call of Code.
struct Plain {
  const std::vector<uint8_t>& Data;
  size_t At = 0;
  uint8_t Block[256] = {};
  int BlockAt = 0;
  int BytesLeft = 0;
  int BitsLeft = 0;
  int Current = 0;
  bool Ended = false;
  int CodeSize = 0;

  int Byte() { return At < Data.size() ? Data[At++] : -1; }

  // The next byte of the image data; -1 when the data end (a zero length ends them too).
  int DataByte() {
    if (BytesLeft <= 0) {
      if (Ended) return -1;
      int length = Byte();
      // Ended stays set, so sub-blocks behind a zero length are never read.
      if (length <= 0) return Ended = true, -1;
      size_t delivered = 0;
      while (delivered < static_cast<size_t>(length) && At < Data.size()) Block[delivered++] = Data[At++];
      if (delivered == 0) return Ended = true, -1;
      BlockAt = 0;
      // The full length counts even when fewer bytes were delivered; the rest come from what Block
      // held before.
      BytesLeft = length;
    }
    --BytesLeft;
    return Block[BlockAt++];
  }

  int Code() {
    if (BitsLeft == 0) {
      if ((Current = DataByte()) < 0) return -1;
      BitsLeft = 8;
    }
    // Codes are packed low bits first. At 3 bits, with 2 bits left of 0x8C, value starts as 2; the
    // next byte 0x0A makes it 42, and the mask returns 2 with 7 bits left.
    int value = Current >> (8 - BitsLeft);
    while (CodeSize > BitsLeft) {
      if ((Current = DataByte()) < 0) return -1;
      value |= Current << BitsLeft;
      BitsLeft += 8;
    }
    BitsLeft -= CodeSize;
    return value & ((1 << CodeSize) - 1);
  }
};

}   // namespace

PlainRun PlainLzwDecode(const std::vector<uint8_t>& data, int rowLength, int stopAtRow) {
  PlainRun run;
  Plain p{data};
  const int size = p.Byte();
  if (size < 0) return run.Result = -1, run;
  if (size < 2 || size > 9) return run.Result = -20, run;
  std::vector<uint16_t> prefix(4096, 0);
  std::vector<uint8_t> suffix(4096, 0), stack;
  const int clear = 1 << size, end = clear + 1, firstFree = clear + 2;
  p.CodeSize = size + 1;
  int topSlot = 1 << p.CodeSize, nextFree = firstFree, old = 0, first = 0;
  std::vector<uint8_t> row;
  auto out = [&](uint8_t pixel) {
    row.push_back(pixel);
    if (static_cast<int>(row.size()) < rowLength) return 0;
    run.Rows.push_back(row);
    row.clear();
    return static_cast<int>(run.Rows.size()) == stopAtRow ? -1 : 0;
  };
  // The start of the data counts as a clear code.
  bool afterClear = true;
  for (;;) {
    int c = p.Code();
    if (c == end) break;
    // Data that end without an end code still give 0, but the partial row is dropped.
    if (c < 0) return run.Result = 0, run;
    if (c == clear) {
      p.CodeSize = size + 1;
      nextFree = firstFree;
      topSlot = 1 << p.CodeSize;
      afterClear = true;
      continue;
    }
    if (afterClear) {
      afterClear = false;
      if (c >= nextFree) c = 0;
      old = first = c;
      if (out(static_cast<uint8_t>(c)) < 0) return run.Result = -1, run;
      continue;
    }
    int code = c;
    stack.clear();
    // A code not yet in the table stands for the old string followed by its own first pixel.
    if (code >= nextFree) {
      stack.push_back(static_cast<uint8_t>(first));
      code = old;
    }
    while (code >= firstFree) {
      // A damaged table can hold an entry that is its own prefix; this limit ends such a walk.
      if (stack.size() == 4096) return run.Result = 0, run;
      stack.push_back(suffix[code]);
      code = prefix[code];
    }
    if (stack.size() == 4096) return run.Result = 0, run;
    stack.push_back(static_cast<uint8_t>(code));
    if (nextFree < topSlot) {
      first = code;
      suffix[nextFree] = static_cast<uint8_t>(first);
      prefix[nextFree] = static_cast<uint16_t>(old);
      ++nextFree;
      old = c;
    }
    // At size 2, filling entries 6 and 7 brings nextFree to 8, so codes grow from 3 to 4 bits. At
    // 12 bits the width stays and a full table takes no more entries until a clear.
    if (nextFree >= topSlot && p.CodeSize < 12) {
      topSlot <<= 1;
      ++p.CodeSize;
    }
    // The chain was walked from last pixel to first, so popping restores the order.
    while (!stack.empty()) {
      uint8_t pixel = stack.back();
      stack.pop_back();
      if (out(pixel) < 0) return run.Result = -1, run;
    }
  }
  if (!row.empty()) {
    run.Rows.push_back(row);
    if (static_cast<int>(run.Rows.size()) == stopAtRow) run.Result = -1;
  }
  return run;
}
