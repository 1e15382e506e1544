// The LZW decoder: rows and results for good, odd and damaged image data.
#include "gif/lzw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gif/gif_run.h"
#include "gif/plain_lzw.h"
#include "gif/reader.h"
#include "store/show_gif.h"
#include "support/gif_fixtures.h"

namespace {

// A GIF around raw image data (code-size byte on): a logical screen width x 1 without colour
// tables, one image descriptor, then the data as given, no trailer.
std::vector<uint8_t> Framed(int width, const std::vector<uint8_t>& data) {
  return GifBytes()
      .Text("GIF89a")
      .U16(width)
      .U16(1)   // logical screen width x 1
      .U8(0)
      .U8(0)
      .U8(0)   // no global table, background, aspect
      .U8(0x2C)
      .U16(0)
      .U16(0)
      .U16(width)
      .U16(1)
      .U8(0)   // image descriptor, no local table
      .Raw(data)
      .Take();
}

// Image data of codes at minimum code size m: the code-size byte and sub-blocks of 255.
std::vector<uint8_t> CodeData(int m, const std::vector<int>& codes, int subBlock = 255) {
  return GifBytes().U8(m).Blocks(PackCodes(m, codes), subBlock).Take();
}

// A byte source over memory for the decoder alone: Data delivered in order, and from byte FailAt on
// a failed read (fewer bytes, then -1).
struct MemorySource {
  std::vector<uint8_t> Data;
  size_t At = 0;
  size_t FailAt = SIZE_MAX;
};
MemorySource Memory;

int32_t ReadMemory(uint8_t* buffer, uint16_t count) {
  const size_t end = std::min(Memory.Data.size(), Memory.FailAt);
  if (Memory.At >= end && Memory.At >= Memory.FailAt) return -1;
  const size_t n = std::min<size_t>(count, end - Memory.At);
  std::memcpy(buffer, Memory.Data.data() + Memory.At, n);
  Memory.At += n;
  return static_cast<int32_t>(n);
}

std::vector<uint8_t> Flatten(const RowList& rows) {
  std::vector<uint8_t> all;
  for (const auto& r : rows) all.insert(all.end(), r.begin(), r.end());
  return all;
}

// The decoder needs neither a PC nor a file: bytes from memory, rows to the test's sink. Whole data,
// data that end early and a source whose read fails decode as the plain decoder decodes the bytes
// delivered.
TEST(LzwDecode, DecodesAnySourceIntoAnySinkOnItsOwn) {
  const Picture p = PhotoPicture(300, 90, 256);
  GifImage image;
  image.Width = 300;
  image.Height = 90;
  image.Pixels = p.Pixels;
  const std::vector<uint8_t> data = GifBytes().U8(8).Blocks(LzwEncode(p.Pixels, image), 200).Take();
  struct Case {
    const char* Name;
    size_t Delivered;
    bool Fails;
  };
  const Case cases[] = {
      {"whole", data.size(), false},
      {"ends inside a sub-block", data.size() / 2 + 77, false},
      {"read fails", data.size() / 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Memory = MemorySource{};
    Memory.Data.assign(data.begin(), data.begin() + static_cast<long>(c.Fails ? data.size() : c.Delivered));
    if (c.Fails) Memory.FailAt = c.Delivered;
    Recorded = RecordedRows{};
    uint8_t row[RowBufferSize + RowBufferSlack];
    const int16_t result = int16_t(LzwDecode(ReadMemory, RecordRow, 300, row));
    const PlainRun want =
        PlainLzwDecode(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<long>(c.Delivered)), 300);
    EXPECT_EQ(result, want.Result);
    EXPECT_EQ(Recorded.Rows, want.Rows);
    EXPECT_GT(Recorded.Rows.size(), 20u);
    if (c.Delivered == data.size()) {
      EXPECT_EQ(Recorded.Rows, RowsOf(p.Pixels, 300));
    }
  }
}

// 25 pixels in rows of 10: two full rows, then the last 5 only when the end code comes.
TEST(LzwDecode, PartialLastRowIsHandedOverOnlyAfterTheEndCode) {
  const Picture p = NoisePicture(5, 5, 16, 3);
  struct Case {
    bool EndCode;
    size_t Rows;
  };
  for (const Case c : {Case{true, 3}, Case{false, 2}}) {
    SCOPED_TRACE(c.EndCode);
    GifStream s;
    s.ScreenWidth = 10;
    s.ScreenHeight = 3;
    GifImage image;
    image.Width = image.Height = 5;
    image.Pixels = p.Pixels;
    image.EndCode = c.EndCode;
    s.Images = {image};
    s.Trailer = c.EndCode;
    const GifRun run = ShowBytes(EncodeGif(s));
    EXPECT_EQ(run.Result, 0);
    ASSERT_EQ(run.Rows.size(), c.Rows);
    EXPECT_EQ(run.Rows[0].size(), 10u);
    EXPECT_EQ(run.Rows[1].size(), 10u);
    std::vector<uint8_t> want(p.Pixels.begin(), p.Pixels.begin() + static_cast<long>(c.Rows == 3 ? 25 : 20));
    EXPECT_EQ(Flatten(run.Rows), want);
    if (c.Rows == 3) {
      EXPECT_EQ(run.Rows[2].size(), 5u);
    }
  }
}

// The code-size byte: without one the result is -1, outside 2 to 9 it is -20, and either way
// nothing is decoded and the file is closed; at 9, the largest, the picture is decoded.
TEST(LzwDecode, CodeSizeByteMustBeThereAndFromTwoToNine) {
  const Picture p = PhotoPicture(40, 30, 256);
  auto withByte = [&p](int byte) {
    GifStream s;
    GifImage image;
    image.Width = static_cast<uint16_t>(p.Width);
    image.Height = static_cast<uint16_t>(p.Height);
    image.Pixels = p.Pixels;
    image.MinCodeSize = byte == 9 ? 9 : 0;
    image.CodeSizeByte = byte;
    s.Images = {image};
    return EncodeGif(s);
  };
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    int16_t Result;
    bool Decoded;
  };
  const Case cases[] = {
      {"no code-size byte", Framed(8, {}), -1, false},
      {"0", withByte(0), -20, false},
      {"1", withByte(1), -20, false},
      {"10", withByte(10), -20, false},
      {"11", withByte(11), -20, false},
      {"255", withByte(255), -20, false},
      {"9", withByte(9), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const GifRun run = ShowBytes(c.Bytes);
    EXPECT_EQ(run.Result, c.Result);
    EXPECT_EQ(run.Rows, c.Decoded ? RowsOf(p.Pixels, p.Width) : RowList{});
    EXPECT_EQ(run.OpenFiles, 0);
  }
}

// The sink's stop comes back as the decode's stop at once, also in the middle of a string that runs on
// into the next row (the flat drawing's long strings) and on the last, partial row.
TEST(LzwDecode, SinkStopIsReturnedAtOnce) {
  struct Case {
    const char* Name;
    Picture Shown;
    int StopAt;
  };
  const Case cases[] = {
      {"fifth row", PhotoPicture(64, 40, 256), 5},
      {"first row", PhotoPicture(64, 40, 256), 1},
      {"inside a long string", DrawingPicture(50, 40, 4), 2},
      {"one pixel rows", DrawingPicture(1, 40, 4), 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    dir.Write("PIC.GIF", MakeGif(c.Shown));
    FreshPc(dir);
    Recorded.StopAtRow = c.StopAt;
    EXPECT_EQ(ShowGif("PIC.GIF", RecordRow), GifResult::Stop);
    EXPECT_EQ(Recorded.Calls, c.StopAt);
    const RowList all = RowsOf(c.Shown.Pixels, c.Shown.Width);
    EXPECT_EQ(Recorded.Rows, RowList(all.begin(), all.begin() + c.StopAt));
  }
  // 25 pixels in rows of 10: the stop on the partial row is the result.
  const GifRun run = ShowBytes(Framed(10, GifBytes()
                                              .U8(2)
                                              .Blocks(PackCodes(2, {4, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1,
                                                                    2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 5}))
                                              .Take()),
                               3);
  EXPECT_EQ(run.Result, -1);
  ASSERT_EQ(run.Rows.size(), 3u);
  EXPECT_EQ(run.Rows[2].size(), 5u);
}

// Hand-made codes at minimum code size 2: clear 4, end 5, first table code 6.
TEST(LzwDecode, HandMadeCodesDecodeAsTheTableSays) {
  struct Case {
    const char* Name;
    std::vector<int> Codes;
    std::vector<uint8_t> Pixels;
  };
  const Case cases[] = {
      {"roots and a table code", {4, 1, 2, 6, 5}, {1, 2, 1, 2}},
      {"repeated clear codes act as one", {4, 4, 4, 1, 2, 6, 5}, {1, 2, 1, 2}},
      {"clear in the middle", {4, 1, 2, 4, 4, 3, 3, 6, 5}, {1, 2, 3, 3, 3, 3}},
      // code 6 is NextFree: the old string (2) and its first pixel; then 7 is NextFree again
      {"code equal to NextFree", {4, 2, 6, 7, 3, 5}, {2, 2, 2, 2, 2, 2, 3}},
      {"table code after a clear becomes 0", {4, 7, 1, 5}, {0, 1}},
      {"end right after clear", {4, 4, 5}, {}},
      // the start of the data counts as a clear: 1 adds no entry, so 6 is 1 2
      {"no clear at the start", {1, 2, 6, 5}, {1, 2, 1, 2}},
      {"no clear at the start, code equal to NextFree", {2, 6, 7, 3, 5}, {2, 2, 2, 2, 2, 2, 3}},
      {"table code at the start becomes 0", {7, 1, 5}, {0, 1}},
      {"end code at the start", {5, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const GifRun run = ShowBytes(Framed(64, CodeData(2, c.Codes)));
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(Flatten(run.Rows), c.Pixels);
  }
}

// A length byte of 0 before the end code ends the data: the full rows before it stay.
TEST(LzwDecode, ZeroLengthSubBlockBeforeTheEndCodeEndsDecoding) {
  const Picture p = PhotoPicture(20, 30, 256);
  GifImage image;
  image.Width = 20;
  image.Height = 30;
  image.Pixels = p.Pixels;
  const std::vector<uint8_t> codes = LzwEncode(p.Pixels, image);
  const std::vector<uint8_t> head(codes.begin(), codes.begin() + 200);
  const std::vector<uint8_t> tail(codes.begin() + 200, codes.end());
  const std::vector<uint8_t> data = GifBytes().U8(8).Blocks(head, 100).Blocks(tail).Take();
  const GifRun run = ShowBytes(Framed(20, data));
  EXPECT_EQ(run.Result, 0);
  ASSERT_GT(run.Rows.size(), 0u);
  ASSERT_LT(run.Rows.size(), 30u);
  const RowList all = RowsOf(p.Pixels, 20);
  EXPECT_EQ(run.Rows, RowList(all.begin(), all.begin() + static_cast<long>(run.Rows.size())));
  EXPECT_EQ(run.Rows.size(), PlainLzwDecode(data, 20).Rows.size());
}

// Code 7 beyond NextFree 6 makes entry 7 its own prefix; its chain never reaches a root.
TEST(LzwDecode, PrefixChainThatNeverEndsStopsDecoding) {
  const std::vector<uint8_t> data = CodeData(2, {4, 1, 7, 7, 7, 1, 1, 5});
  const GifRun run = ShowBytes(Framed(2000, data));
  EXPECT_EQ(run.Result, 0);
  EXPECT_TRUE(run.Rows.empty());
  EXPECT_EQ(PlainLzwDecode(data, 2000).Result, 0);
}

// Streams with codes beyond NextFree, cut sub-blocks, random lengths and a stopping sink: the
// rows and result are those of the plain one-byte-at-a-time decoder.
TEST(LzwDecode, DamagedStreamsDecodeAsThePlainDecoder) {
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    const std::vector<uint8_t> data = RandomDamagedStream(next, i, 7, 6000);
    const int width = 1 + static_cast<int>(next(i % 3 == 0 ? 2048 : 40));
    const int stop = next(4) == 0 ? 1 + static_cast<int>(next(20)) : 0;
    const PlainRun want = PlainLzwDecode(data, width, stop);
    const GifRun run = ShowBytes(Framed(width, data), stop);
    ASSERT_EQ(run.Result, want.Result);
    ASSERT_EQ(run.Rows, want.Rows);
  }
}

// Image data long enough for several gathers and several reads of the file, in sub-blocks of
// changing lengths, whole and cut: on a length byte, inside a sub-block, across the reads'
// boundaries. Rows and result are the plain decoder's, the bytes a cut sub-block lacks (those of
// the sub-blocks before it) included.
TEST(LzwDecode, LongDataInSubBlocksOfAnyLengthDecodeAsThePlainDecoder) {
  uint32_t seed = 77;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<int> codes{256};
  for (int nextFree = 258; codes.size() < 150000;) {
    if (nextFree == 4096) {
      codes.push_back(256);
      nextFree = 258;
      continue;
    }
    const int code = static_cast<int>(next(static_cast<uint32_t>(nextFree)));
    codes.push_back(code == 256 || code == 257 ? 0 : code);
    ++nextFree;
  }
  const std::vector<uint8_t> payload = PackCodes(8, codes);
  std::vector<uint8_t> data{8};
  std::vector<size_t> lengthBytes;
  for (size_t at = 0; at < payload.size();) {
    const size_t length = std::min<size_t>(next(4) ? 255 : 1 + next(254), payload.size() - at);
    lengthBytes.push_back(data.size());
    data.push_back(static_cast<uint8_t>(length));
    data.insert(data.end(), payload.begin() + static_cast<long>(at), payload.begin() + static_cast<long>(at + length));
    at += length;
  }
  data.push_back(0);
  std::vector<size_t> cuts{data.size(), data.size() - 1};
  for (size_t k = lengthBytes.size() / 9; k < lengthBytes.size(); k += lengthBytes.size() / 7) {
    cuts.push_back(lengthBytes[k] + 1);               // the length byte alone
    cuts.push_back(lengthBytes[k] + 1 + next(200));   // some of the sub-block
  }
  for (size_t boundary = 32768; boundary < data.size(); boundary += 32768) cuts.push_back(boundary - 180);
  for (const size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::vector<uint8_t> cutData(data.begin(), data.begin() + static_cast<long>(cut));
    const PlainRun want = PlainLzwDecode(cutData, 1600);
    const GifRun run = ShowBytes(Framed(1600, cutData));
    ASSERT_EQ(run.Result, want.Result);
    ASSERT_EQ(run.Rows, want.Rows);
    ASSERT_GT(run.Rows.size(), 20u);
  }
}

}   // namespace
