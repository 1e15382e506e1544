// The decoder against giflib: for streams of every layout the encoder writes, the rows handed to
// the sink are, pixel for pixel, the rows giflib's DGifGetLine gives for the same bytes.
#include <gtest/gtest.h>

#include "gif/gif_run.h"
#include "support/gif_fixtures.h"

namespace {

enum class Shape { Photo, Plasma, Drawing, Noise };

struct Case {
  const char* Name;
  Shape Kind;
  int Width;
  int Height;
  int Colours;
  int MinCodeSize = 0;
  bool Interlaced = false;
  bool Version89a = true;
  bool Global = true;
  bool Local = false;
  bool Extensions = false;
  bool Stray = false;
  int SubBlock = 255;
  GifClearMode ClearMode = GifClearMode::WhenFull;
  int LeadingClears = 1;
  int ClearEvery = 0;
  int ExtraImages = 0;
  bool FirstClear = true;
};

Picture Make(const Case& c) {
  switch (c.Kind) {
    case Shape::Photo: return PhotoPicture(c.Width, c.Height, c.Colours);
    case Shape::Plasma: return PlasmaPicture(c.Width, c.Height, c.Colours);
    case Shape::Drawing: return DrawingPicture(c.Width, c.Height, c.Colours);
    case Shape::Noise: break;
  }
  return NoisePicture(c.Width, c.Height, c.Colours, static_cast<uint32_t>(c.Width * 7 + c.Height));
}

GifStream StreamOf(const Case& c, const Picture& p, bool stray) {
  GifStream s;
  s.Version89a = c.Version89a;
  s.ScreenWidth = static_cast<uint16_t>(c.Width);
  s.ScreenHeight = static_cast<uint16_t>(c.Height);
  if (c.Global) s.GlobalTable = p.Palette;
  GifImage image;
  image.Width = static_cast<uint16_t>(c.Width);
  image.Height = static_cast<uint16_t>(c.Height);
  image.Pixels = p.Pixels;
  image.Interlaced = c.Interlaced;
  image.MinCodeSize = c.MinCodeSize;
  image.SubBlockSize = c.SubBlock;
  image.ClearMode = c.ClearMode;
  image.LeadingClears = c.LeadingClears;
  image.ClearEvery = c.ClearEvery;
  image.FirstClear = c.FirstClear;
  if (c.Local || !c.Global) image.LocalTable = RampPalette(c.Colours);
  if (c.Extensions) {
    image.Before = {CommentExtension(std::string(300, 'c')), PlainTextExtension("plain text"),
                    ApplicationExtension("TESTAPP 1.0", {1, 2, 3}), GraphicControlExtension(5, 1)};
  }
  if (stray) image.StrayBefore = {0x00, 0x3A, 0x2B, 0xFF};
  s.Images.push_back(image);
  for (int i = 0; i < c.ExtraImages; ++i) {
    GifImage other = image;
    for (uint8_t& px : other.Pixels) px = static_cast<uint8_t>((px + 1 + i) % c.Colours);
    s.Images.push_back(other);
  }
  if (stray) s.StrayBeforeTrailer = {0x01};
  return s;
}

const Case Cases[] = {
    {"one pixel", Shape::Noise, 1, 1, 4},
    {"one column tall", Shape::Noise, 1, 1200, 4},
    {"odd small", Shape::Noise, 3, 5, 4},
    {"min code size 2", Shape::Photo, 97, 61, 4},
    {"min code size 3", Shape::Photo, 101, 63, 8},
    {"min code size 4", Shape::Photo, 255, 77, 16},
    {"min code size 5", Shape::Plasma, 129, 91, 32},
    {"min code size 6", Shape::Photo, 333, 111, 64},
    {"min code size 7", Shape::Plasma, 257, 129, 128},
    {"min code size 8", Shape::Photo, 320, 200, 256},
    {"two colours at size 2", Shape::Noise, 64, 64, 2},
    {"few colours at size 8", Shape::Drawing, 200, 150, 4, 8},
    {"width 2048", Shape::Photo, 2048, 20, 256},
    {"width 2047", Shape::Drawing, 2047, 9, 16},
    {"large photo", Shape::Photo, 1600, 1200, 256},
    {"flat drawing", Shape::Drawing, 1024, 768, 16},
    {"interlaced", Shape::Plasma, 640, 480, 256, 0, true},
    {"interlaced odd height", Shape::Photo, 71, 13, 16, 0, true},
    {"interlaced height 1 to 9", Shape::Noise, 5, 9, 8, 0, true},
    {"87a", Shape::Photo, 160, 100, 256, 0, false, false},
    {"no global table", Shape::Photo, 160, 100, 64, 0, false, true, false},
    {"local table", Shape::Plasma, 160, 100, 256, 0, false, true, true, true},
    {"every extension", Shape::Photo, 120, 80, 256, 0, false, true, true, false, true},
    {"stray bytes between blocks", Shape::Drawing, 120, 80, 16, 0, false, true, true, false, true, true},
    {"sub-blocks of 1", Shape::Photo, 90, 70, 256, 0, false, true, true, false, false, false, 1},
    {"sub-blocks of 7", Shape::Photo, 91, 71, 32, 0, false, true, true, false, false, false, 7},
    {"sub-blocks of 254", Shape::Photo, 300, 200, 256, 0, false, true, true, false, false, false, 254},
    {"table fills to 4095 without clear", Shape::Noise, 256, 160, 16, 0, false, true, true, false, false,
     false, 255, GifClearMode::NeverClear},
    {"photo without clear", Shape::Photo, 400, 300, 256, 0, false, true, true, false, false, false, 255,
     GifClearMode::NeverClear},
    {"repeated clear codes", Shape::Photo, 200, 100, 64, 0, false, true, true, false, false, false, 255,
     GifClearMode::WhenFull, 3, 37},
    {"clear after every code", Shape::Drawing, 64, 32, 16, 0, false, true, true, false, false, false, 255,
     GifClearMode::WhenFull, 1, 1},
    {"several images", Shape::Plasma, 100, 60, 32, 0, false, true, true, false, false, false, 255,
     GifClearMode::WhenFull, 1, 0, 2},
    // Data that begin with a pixel code: the start counts as a clear; the later clears stay.
    {.Name = "no leading clear at size 8", .Kind = Shape::Photo, .Width = 320, .Height = 200, .Colours = 256,
     .FirstClear = false},
    {.Name = "no leading clear at size 8, interlaced", .Kind = Shape::Photo, .Width = 320, .Height = 200,
     .Colours = 256, .Interlaced = true, .FirstClear = false},
    {.Name = "no leading clear at size 3", .Kind = Shape::Photo, .Width = 333, .Height = 111, .Colours = 8,
     .FirstClear = false},
    {.Name = "no leading clear at size 3, interlaced", .Kind = Shape::Plasma, .Width = 201, .Height = 75,
     .Colours = 8, .Interlaced = true, .FirstClear = false},
    {.Name = "no leading clear, a clear every 50 codes", .Kind = Shape::Drawing, .Width = 160, .Height = 120,
     .Colours = 16, .ClearEvery = 50, .FirstClear = false},
};

TEST(Differential, RowsEqualGiflibForEveryLayout) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    const Picture picture = Make(c);
    const std::vector<uint8_t> bytes = EncodeGif(StreamOf(c, picture, c.Stray));
    if (!c.FirstClear) {
      const GifImage image = StreamOf(c, picture, false).Images[0];
      const std::vector<uint8_t> codes = LzwEncode(image.Pixels, image);
      const int m = c.MinCodeSize ? c.MinCodeSize : MinCodeSizeFor(picture.Pixels);
      ASSERT_NE((codes[0] | codes[1] << 8) & ((2 << m) - 1), 1 << m) << "the data begin with a pixel code";
    }
    // giflib refuses bytes that introduce no block; it reads the same stream without them.
    bool error = false;
    const RowList expected = GiflibRows(EncodeGif(StreamOf(c, picture, false)), error);
    ASSERT_FALSE(error);
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.Height));
    ASSERT_EQ(expected, RowsOf(picture.Pixels, c.Width, c.Interlaced));
    const GifRun run = ShowBytes(bytes);
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.OpenFiles, 0);
    ASSERT_EQ(run.Rows.size(), expected.size());
    for (size_t y = 0; y < expected.size(); ++y) {
      ASSERT_EQ(run.Rows[y], expected[y]) << "row " << y;
    }
  }
}

// The same pixels give the same rows whatever sub-block size carries the codes.
TEST(Differential, CodesCrossingSubBlocksDecodeAlike) {
  const Picture p = PhotoPicture(77, 33, 256);
  for (int size : {1, 2, 3, 5, 8, 13, 100, 255}) {
    SCOPED_TRACE(size);
    GifOptions options;
    options.SubBlockSize = size;
    const GifRun run = ShowBytes(MakeGif(p, options));
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.Rows, RowsOf(p.Pixels, p.Width));
  }
}

}  // namespace
