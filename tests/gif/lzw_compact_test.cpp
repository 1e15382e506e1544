// The compact form of the decoder: for streams of every code width and layout its rows are
// giflib's, and for damaged, cut, failing and stopped streams its rows and result are those of
// the decoder the other builds use and of the plain decoder.
#include "gif/lzw_compact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gif/gif_run.h"
#include "gif/lzw.h"
#include "gif/plain_lzw.h"
#include "gif/reader.h"
#include "support/gif_fixtures.h"

namespace {

struct Source {
  std::vector<uint8_t> Data;
  size_t At = 0;
  size_t FailAt = SIZE_MAX;   // reads from here on fail
};
Source Bytes;

int32_t ReadSource(uint8_t* buffer, uint16_t count) {
  const size_t end = std::min(Bytes.Data.size(), Bytes.FailAt);
  if (Bytes.At >= end && Bytes.At >= Bytes.FailAt) return -1;
  const size_t n = std::min<size_t>(count, end - Bytes.At);
  if (n > 0) std::memcpy(buffer, Bytes.Data.data() + Bytes.At, n);
  Bytes.At += n;
  return static_cast<int32_t>(n);
}

using Decoder = GifResult (*)(ByteSource, RowSink, int16_t, uint8_t*);

PlainRun DecodeWith(Decoder decode, const std::vector<uint8_t>& data, int width, int stopAtRow = 0,
                    size_t failAt = SIZE_MAX) {
  // Both decoders keep the last sub-block's bytes from one picture to the next, as the plain
  // decoder starts with none.
  ResetLzwState();
  ResetCompactLzw();
  Bytes = Source{data, 0, failAt};
  Recorded = RecordedRows{};
  Recorded.StopAtRow = stopAtRow;
  // Filled with a byte no row holds, so that a decoder reading pixels it never wrote shows.
  std::vector<uint8_t> row(RowBufferSize + RowBufferSlack, 0xEE);
  PlainRun run;
  run.Result = int16_t(decode(ReadSource, RecordRow, int16_t(width), row.data()));
  run.Rows = Recorded.Rows;
  return run;
}

struct Layout {
  const char* Name;
  int Width, Height, Colours;
  int MinCodeSize = 0;
  int SubBlock = 255;
  GifClearMode ClearMode = GifClearMode::WhenFull;
  int ClearEvery = 0;
  bool FirstClear = true;
  bool Noise = false;
};

TEST(CompactLzw, RowsEqualGiflibForEveryCodeWidthAndLayout) {
  const Layout layouts[] = {
      {"one pixel", 1, 1, 4, 0, 255, GifClearMode::WhenFull, 0, true, true},
      {"size 2", 97, 61, 4},
      {"size 3", 101, 63, 8},
      {"size 4", 255, 77, 16},
      {"size 5", 129, 91, 32},
      {"size 6", 333, 111, 64},
      {"size 7", 257, 129, 128},
      {"size 8", 320, 200, 256},
      {"size 8 for few colours", 200, 150, 4, 8},
      {"width 2048", 2048, 20, 256},
      {"large", 1024, 768, 256},
      {"sub-blocks of 1", 90, 70, 256, 0, 1},
      {"sub-blocks of 7", 91, 71, 32, 0, 7},
      {"table full without clear", 256, 160, 16, 0, 255, GifClearMode::NeverClear, 0, true, true},
      {"photo without clear", 400, 300, 256, 0, 255, GifClearMode::NeverClear},
      {"a clear every 37 codes", 200, 100, 64, 0, 255, GifClearMode::WhenFull, 37},
      {"a clear after every code", 64, 32, 16, 0, 255, GifClearMode::WhenFull, 1},
      {"no leading clear", 320, 200, 256, 0, 255, GifClearMode::WhenFull, 0, false},
  };
  for (const Layout& c : layouts) {
    SCOPED_TRACE(c.Name);
    const Picture p =
        c.Noise ? NoisePicture(c.Width, c.Height, c.Colours, 7) : PhotoPicture(c.Width, c.Height, c.Colours);
    GifImage image;
    image.Width = static_cast<uint16_t>(c.Width);
    image.Height = static_cast<uint16_t>(c.Height);
    image.Pixels = p.Pixels;
    image.MinCodeSize = c.MinCodeSize;
    image.SubBlockSize = c.SubBlock;
    image.ClearMode = c.ClearMode;
    image.ClearEvery = c.ClearEvery;
    image.FirstClear = c.FirstClear;
    GifStream stream;
    stream.GlobalTable = p.Palette;
    stream.Images = {image};
    bool error = false;
    const RowList giflib = GiflibRows(EncodeGif(stream), error);
    ASSERT_FALSE(error);
    ASSERT_EQ(giflib.size(), static_cast<size_t>(c.Height));
    const int m = c.MinCodeSize ? c.MinCodeSize : MinCodeSizeFor(p.Pixels);
    const std::vector<uint8_t> data = GifBytes().U8(m).Blocks(LzwEncode(p.Pixels, image), c.SubBlock).Take();
    const PlainRun compact = DecodeWith(CompactLzwDecode, data, c.Width);
    EXPECT_EQ(compact.Result, 0);
    ASSERT_EQ(compact.Rows, giflib);
  }
}

// Random code streams: codes beyond the next free entry (chains through stale entries), clear
// codes anywhere, data cut off or holding a zero length byte, reads that fail, rows of any width
// and sinks that stop.
TEST(CompactLzw, DamagedCutAndStoppedStreamsDecodeAsTheOtherDecoders) {
  uint32_t seed = 2027;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    const std::vector<uint8_t> data = RandomDamagedStream(next, i, 8, 7000);
    const int width = 1 + static_cast<int>(next(i % 3 == 0 ? 2048 : 40));
    const int stop = next(4) == 0 ? 1 + static_cast<int>(next(20)) : 0;
    const size_t failAt = next(6) == 0 ? next(static_cast<uint32_t>(data.size() + 1)) : SIZE_MAX;
    const PlainRun compact = DecodeWith(CompactLzwDecode, data, width, stop, failAt);
    const PlainRun decoder = DecodeWith(LzwDecode, data, width, stop, failAt);
    ASSERT_EQ(compact.Result, decoder.Result);
    ASSERT_EQ(compact.Rows, decoder.Rows);
    if (failAt == SIZE_MAX) {
      const PlainRun plain = PlainLzwDecode(data, width, stop);
      ASSERT_EQ(compact.Result, plain.Result);
      ASSERT_EQ(compact.Rows, plain.Rows);
    }
  }
}

// Before the data: no code-size byte, and sizes outside 2 to 9.
TEST(CompactLzw, RefusesWhatTheDecoderRefuses) {
  const std::vector<std::vector<uint8_t>> starts = {{}, {1, 1, 0}, {10, 1, 0}, {0}, {12, 2, 0x04, 0}};
  for (const auto& data : starts) {
    SCOPED_TRACE(data.size() ? data[0] : -1);
    const PlainRun compact = DecodeWith(CompactLzwDecode, data, 8);
    const PlainRun decoder = DecodeWith(LzwDecode, data, 8);
    EXPECT_EQ(compact.Result, decoder.Result);
    EXPECT_NE(compact.Result, 0);
    EXPECT_TRUE(compact.Rows.empty());
  }
}

}   // namespace
