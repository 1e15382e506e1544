// What the gif tests share: a fresh PC over a temp folder per case, a recording row sink, the
// program's reader run on file bytes, and giflib's rows of the same bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/results.h"
#include "support/temp_dir.h"

using RowList = std::vector<std::vector<uint8_t>>;

struct GifRun {
  int16_t Result = 0;   // the reader's GifResult as its number, as the tables give it
  RowList Rows;
  int OpenFiles = 0;   // files still open after the reader returned
};

// The recording sink's state: every row handed over, and when to stop.
struct RecordedRows {
  RowList Rows;
  int StopAtRow = 0;   // 1-based row on which the sink says stop; 0: never
  int Calls = 0;
};
extern RecordedRows Recorded;
RowResult RecordRow(uint8_t* row, int16_t count);

// A fresh PC whose current directory is dir, all records reset, the store path active (no mode is
// set) and nothing recorded.
void FreshPc(const TempDir& dir);

// Writes bytes as PIC.GIF in a new temp folder on a fresh PC and runs ShowGif into RecordRow (or
// ReadGif) on it.
GifRun ShowBytes(const std::vector<uint8_t>& bytes, int stopAtRow = 0);
GifRun ReadInfo(const std::vector<uint8_t>& bytes);

// The rows of the first image as giflib's DGifGetLine hands them out (stream order); empty and
// error set when giflib refuses the stream.
RowList GiflibRows(const std::vector<uint8_t>& bytes, bool& error);

// RowList of width pixels cut from pixels in display order, or in the four-pass order.
RowList RowsOf(const std::vector<uint8_t>& pixels, int width, bool interlaced = false);

// A random damaged code stream of the i-th case, as the decoders' damaged-stream tables make
// them: code size 2 to 1 + sizes, a leading clear code three times in four, codes beyond the next
// free entry and clear codes anywhere, up to longCount codes in every fourth case (300 in the
// others), an end code half the time, sub-blocks of random sizes, and now and then cut short or
// holding a zero length byte. next(n) gives a number below n.
std::vector<uint8_t> RandomDamagedStream(const std::function<uint32_t(uint32_t)>& next, int i, int sizes,
                                         int longCount);
