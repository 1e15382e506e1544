// The differential check. The reader runs on a fresh PC with the rows going to a recording sink;
// the rows must equal the plain decoder's for the same image data, and the first width x height
// pixels of their stream must equal giflib's lines, so an overrun inside the decoder's own tables
// (which no sanitizer sees) still shows as wrong pixels.
#include "decoder_check.h"

#include <gif_lib.h>

#include <algorithm>
#include <vector>

#include "gif/lzw.h"
#include "gif/lzw_compact.h"
#include "gif/plain_lzw.h"
#include "gif/reader.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "scratch.h"
#include "shell/startup.h"
#include "store/line_store.h"
#include "store/show_gif.h"
#include "support/giflib_memory.h"

namespace {

using Bytes = std::vector<uint8_t>;
std::vector<Bytes> Rows;

RowResult RecordRow(uint8_t* row, int16_t count) {
  Rows.emplace_back(row, row + count);
  return RowResult::Taken;
}

// Where the first image's data begin (its code-size byte), found by walking the blocks as the
// reader does; 0 when the reader cannot get there.
size_t DataOffset(const Bytes& b) {
  size_t at = 13;
  if (b.size() < at) return 0;
  if (b[10] & 0x80) at += 3u * (2u << (b[10] & 7));
  for (;;) {
    if (at >= b.size()) return 0;
    const uint8_t block = b[at++];
    if (block == 0x3B) return 0;
    if (block == 0x2C) break;
    if (block != 0x21) continue;
    ++at;   // the label
    for (;;) {
      if (at >= b.size()) return 0;
      const uint8_t length = b[at++];
      if (length == 0) break;
      at += length;
    }
  }
  if (at + 9 > b.size()) return 0;
  const uint8_t packed = b[at + 8];
  at += 9;
  if (packed & 0x80) at += 3u * (2u << (packed & 7));
  return at <= b.size() ? at : 0;
}

// The image data's codes, least-significant bit first, from the sub-blocks up to a zero length
// or the end of the file.
struct CodeReader {
  Bytes Data;
  uint64_t Bit = 0;
  CodeReader(const Bytes& b, size_t at) {
    while (at < b.size()) {
      const size_t length = b[at++];
      if (length == 0) break;
      for (size_t i = 0; i < length && at < b.size(); ++i) Data.push_back(b[at++]);
    }
  }
  int Next(int width) {
    if (Bit + uint64_t(width) > Data.size() * 8) return -1;
    int code = 0;
    for (int i = 0; i < width; ++i, ++Bit) code |= (Data[Bit / 8] >> (Bit % 8) & 1) << i;
    return code;
  }
};

// True when, within its first `pixels` pixels, the stream takes a road on which the design's
// decoder and giflib part by rule rather than by fault: a code beyond the next free entry (the
// design repeats the old string, giflib takes a pixel of a stale chain), or a first code after a
// clear (or at the start, which counts as one) that is no root.
bool PartsFromGiflib(const Bytes& b, size_t at, uint64_t pixels) {
  const int m = b[at];
  const int clear = 1 << m, end = clear + 1;
  CodeReader codes(b, at + 1);
  std::vector<uint32_t> length(4096, 1);
  int width = m + 1, top = 1 << width, next = clear + 2, old = 0;
  bool afterClear = true;
  for (uint64_t produced = 0; produced < pixels;) {
    const int c = codes.Next(width);
    if (c < 0 || c == end) return false;
    if (c == clear) {
      width = m + 1;
      top = 1 << width;
      next = clear + 2;
      afterClear = true;
      continue;
    }
    if (afterClear) {
      if (c >= clear) return true;
      afterClear = false;
      old = c;
      ++produced;
      continue;
    }
    if (c > next) return true;
    const uint32_t n = c == next ? length[size_t(old)] + 1 : length[size_t(c)];
    if (next < top) {
      length[size_t(next++)] = length[size_t(old)] + 1;
      old = c;
    }
    if (next >= top && width < 12) {
      top <<= 1;
      ++width;
    }
    produced += n;
  }
  return false;
}

// giflib's first image line by line against the pixel stream; empty when they agree or giflib
// does not decode the image cleanly.
std::string CompareWithGiflib(const Bytes& b, size_t at, const Bytes& stream, int16_t result, size_t rowLength) {
  GiflibMemory memory{&b};
  int error = 0;
  GifFileType* file = DGifOpen(&memory, ReadGiflibMemory, &error);
  if (!file) return "";
  std::string difference;
  bool clean = false;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(file, &type) == GIF_ERROR) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int label = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(file, &label, &block) == GIF_ERROR) break;
      while (block && DGifGetExtensionNext(file, &block) != GIF_ERROR) {
      }
      if (block) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(file) == GIF_ERROR) break;
    const size_t w = size_t(file->Image.Width), h = size_t(file->Image.Height);
    if (b[at] < 2 || b[at] > 8 || PartsFromGiflib(b, at, uint64_t(w) * h)) break;
    Bytes line(w);
    size_t y = 0;
    for (; y < h && DGifGetLine(file, line.data(), int(w)) != GIF_ERROR; ++y) {
      if (!difference.empty()) continue;
      const size_t from = y * w;
      if (stream.size() >= from + w) {
        if (!std::equal(line.begin(), line.end(), stream.begin() + long(from)))
          difference = "pixels of giflib's line " + std::to_string(y) + " differ";
        continue;
      }
      // Data that end without an end code drop the last, partly filled row and no more.
      const size_t have = stream.size() > from ? stream.size() - from : 0;
      const bool droppedRow = result == 0 && stream.size() % rowLength == 0 && w * h - stream.size() < rowLength;
      if (!droppedRow || !std::equal(line.begin(), line.begin() + long(have), stream.end() - long(have)))
        difference = "giflib's line " + std::to_string(y) + " goes beyond the rows handed over";
    }
    clean = y == h;
    break;
  }
  DGifCloseFile(file, &error);
  return clean ? difference : "";
}

// The compact form of the decoder on the same image data, from memory.
struct MemoryData {
  const Bytes* Data = nullptr;
  size_t At = 0;
};
MemoryData Compact;

int32_t ReadCompactData(uint8_t* buffer, uint16_t count) {
  const size_t n = std::min<size_t>(count, Compact.Data->size() - Compact.At);
  std::copy_n(Compact.Data->begin() + long(Compact.At), n, buffer);
  Compact.At += n;
  return int32_t(n);
}

std::string CompareCompact(const Bytes& data, size_t rowLength, int16_t result) {
  const std::vector<Bytes> rows = std::move(Rows);
  Rows.clear();
  ResetCompactLzw();
  Compact = MemoryData{&data, 0};
  std::vector<uint8_t> row(RowBufferSize + RowBufferSlack);
  const int16_t compact = int16_t(CompactLzwDecode(ReadCompactData, RecordRow, int16_t(rowLength), row.data()));
  std::string difference;
  if (compact != result) difference = "the compact decoder's result " + std::to_string(compact);
  else if (Rows != rows) difference = "the compact decoder's rows differ";
  Rows = rows;
  return difference;
}

std::string Describe(const char* what, size_t ours, size_t theirs) {
  return std::string(what) + ": " + std::to_string(ours) + " rows handed over, " + std::to_string(theirs) +
         " by the plain decoder";
}

}   // namespace

std::string CheckDecoderInput(const uint8_t* data, size_t size) {
  const Bytes bytes(data, data + size);
  if (!WriteScratchPicture(data, size)) return "the picture could not be written";
  // The reader reaches the PC only through DOS files, so one power-on serves every input.
  static bool poweredOn = false;
  if (!poweredOn) {
    PcConfig config;
    config.StartDir = ScratchDir();
    PcReset(config);
    poweredOn = true;
  }
  ResetProgram();
  LineStore.StoreActive = 1;   // no mode is set, the rows go to the sink
  Rows.clear();
  const int16_t result = int16_t(ShowGif("PIC.GIF", RecordRow));
  if (DosQuery().OpenFiles != 0) return "the reader left its file open";
  if (result == 1) return "";
  const size_t at = DataOffset(bytes);
  const size_t rowLength = size_t(bytes[6] | bytes[7] << 8);
  if (at == 0) return result == 0 && Rows.empty() ? "" : "rows or a result without image data";

  const Bytes imageData(bytes.begin() + long(at), bytes.end());
  const PlainRun plain = PlainLzwDecode(imageData, int(rowLength));
  if (plain.Result != result)
    return "result " + std::to_string(result) + ", the plain decoder's " + std::to_string(plain.Result);
  if (plain.Rows.size() != Rows.size()) return Describe("row count", Rows.size(), plain.Rows.size());
  for (size_t y = 0; y < Rows.size(); ++y)
    if (plain.Rows[y] != Rows[y]) return "row " + std::to_string(y) + " differs from the plain decoder's";
  const std::string compact = CompareCompact(imageData, rowLength, result);
  if (!compact.empty()) return compact;

  if (at >= bytes.size()) return "";
  Bytes stream;
  for (const Bytes& row : Rows) stream.insert(stream.end(), row.begin(), row.end());
  return CompareWithGiflib(bytes, at, stream, result, rowLength);
}
