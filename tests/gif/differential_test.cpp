// The decoder against giflib: for streams of every layout the encoder writes, the rows handed to
// the sink are, pixel for pixel, the rows giflib's DGifGetLine gives for the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "gif/gif_run.h"
#include "gif/lzw.h"
#include "pc/test_hooks.h"
#include "store/show_gif.h"
#include "support/gif_fixtures.h"

namespace {

enum class Shape { Photo, Plasma, Drawing, Noise };

// One layout of a stream. The defaults describe a plain single-image 89a file with a global table,
// so a row of Cases names only what differs. Short rows fill the fields by position and the others
// use designated initializers, which must follow the order of declaration: moving a field breaks
// both.
struct Case {
  const char* Name;
  Shape Kind;
  int Width;
  int Height;
  int Colours;
  // 0 leaves the size to be derived from the pixels, as MinCodeSizeFor does in the test below;
  // another value forces it, such as 8 for a picture of only 4 colours.
  int MinCodeSize = 0;
  bool Interlaced = false;
  bool Version89a = true;
  bool Global = true;
  bool Local = false;
  bool Extensions = false;
  bool Stray = false;
  // 255 is the most a GIF sub-block can hold, as its length is a single byte.
  int SubBlock = 255;
  GifClearMode ClearMode = GifClearMode::WhenFull;
  int LeadingClears = 1;
  int ClearEvery = 0;
  int ExtraImages = 0;
  bool FirstClear = true;
  int ScreenHeight = 0;      // 0: the picture's height
  bool FillsTable = false;   // the data leave the table full, codes at 12 bits
};

Picture Make(const Case& c) {
  switch (c.Kind) {
    case Shape::Photo: return PhotoPicture(c.Width, c.Height, c.Colours);
    case Shape::Plasma: return PlasmaPicture(c.Width, c.Height, c.Colours);
    case Shape::Drawing: return DrawingPicture(c.Width, c.Height, c.Colours);
    // Noise leaves the switch for the return below, so the function returns a picture on every
    // path. Its seed depends only on the size, 256 * 7 + 160 = 1952 for a 256 x 160 case, so a
    // failure can be repeated.
    case Shape::Noise: break;
  }
  return NoisePicture(c.Width, c.Height, c.Colours, static_cast<uint32_t>(c.Width * 7 + c.Height));
}

// The stray bytes follow the parameter and not c.Stray, so that the test can build the same stream
// with them for the decoder and without them for giflib.
GifStream StreamOf(const Case& c, const Picture& p, bool stray) {
  GifStream s;
  s.Version89a = c.Version89a;
  s.ScreenWidth = static_cast<uint16_t>(c.Width);
  s.ScreenHeight = static_cast<uint16_t>(c.ScreenHeight ? c.ScreenHeight : c.Height);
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
  // Without a global table the image gets a local one, so there is a table in either case. Its
  // colours may differ from the picture's palette without harm, since the test compares pixel
  // indices.
  if (c.Local || !c.Global) image.LocalTable = RampPalette(c.Colours);
  if (c.Extensions) {
    // 300 bytes do not fit one sub-block of at most 255, so the comment has to be skipped across
    // several.
    image.Before = {CommentExtension(std::string(300, 'c')), PlainTextExtension("plain text"),
                    ApplicationExtension("TESTAPP 1.0", {1, 2, 3}), GraphicControlExtension(5, 1)};
  }
  // None of these is 0x21, 0x2C or 0x3B, the bytes that introduce an extension, an image and the
  // trailer; 0x2B and 0x3A are direct neighbours of two of them.
  if (stray) image.StrayBefore = {0x00, 0x3A, 0x2B, 0xFF};
  s.Images.push_back(image);
  for (int i = 0; i < c.ExtraImages; ++i) {
    GifImage other = image;
    // Every index moves on by 1 + i, wrapping at the number of colours: with 32 colours, 31
    // becomes 0 in the first extra image and 1 in the second. The later images thus differ from
    // the first, whose rows are the expected ones.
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
    {"min code size 8, 200 rows of 320", Shape::Photo, 320, 200, 256, 8},
    {"two colours at size 2", Shape::Noise, 64, 64, 2},
    {"few colours at size 8", Shape::Drawing, 200, 150, 4, 8},
    {"width 2048", Shape::Photo, 2048, 20, 256},
    {"width 2047", Shape::Drawing, 2047, 9, 16},
    {"large photo", Shape::Photo, 1600, 1200, 256},
    {"flat drawing", Shape::Drawing, 1024, 768, 16},
    {.Name = "interlaced", .Kind = Shape::Plasma, .Width = 640, .Height = 480, .Colours = 256, .Interlaced = true},
    {.Name = "interlaced odd height",
     .Kind = Shape::Photo,
     .Width = 71,
     .Height = 13,
     .Colours = 16,
     .Interlaced = true},
    {.Name = "interlaced height 1 to 9",
     .Kind = Shape::Noise,
     .Width = 5,
     .Height = 9,
     .Colours = 8,
     .Interlaced = true},
    {.Name = "87a", .Kind = Shape::Photo, .Width = 160, .Height = 100, .Colours = 256, .Version89a = false},
    {.Name = "no global table", .Kind = Shape::Photo, .Width = 160, .Height = 100, .Colours = 64, .Global = false},
    {.Name = "local table", .Kind = Shape::Plasma, .Width = 160, .Height = 100, .Colours = 256, .Local = true},
    {.Name = "every extension", .Kind = Shape::Photo, .Width = 120, .Height = 80, .Colours = 256, .Extensions = true},
    {.Name = "stray bytes between blocks",
     .Kind = Shape::Drawing,
     .Width = 120,
     .Height = 80,
     .Colours = 16,
     .Extensions = true,
     .Stray = true},
    {.Name = "sub-blocks of 1", .Kind = Shape::Photo, .Width = 90, .Height = 70, .Colours = 256, .SubBlock = 1},
    {.Name = "sub-blocks of 7", .Kind = Shape::Photo, .Width = 91, .Height = 71, .Colours = 32, .SubBlock = 7},
    {.Name = "sub-blocks of 254", .Kind = Shape::Photo, .Width = 300, .Height = 200, .Colours = 256, .SubBlock = 254},
    {.Name = "table fills to 4095 without clear",
     .Kind = Shape::Noise,
     .Width = 256,
     .Height = 160,
     .Colours = 16,
     .ClearMode = GifClearMode::NeverClear,
     .FillsTable = true},
    {.Name = "photo without clear",
     .Kind = Shape::Photo,
     .Width = 400,
     .Height = 300,
     .Colours = 256,
     .ClearMode = GifClearMode::NeverClear},
    {.Name = "repeated clear codes",
     .Kind = Shape::Photo,
     .Width = 200,
     .Height = 100,
     .Colours = 64,
     .LeadingClears = 3,
     .ClearEvery = 37},
    {.Name = "clear after every code",
     .Kind = Shape::Drawing,
     .Width = 64,
     .Height = 32,
     .Colours = 16,
     .ClearEvery = 1},
    {.Name = "several images", .Kind = Shape::Plasma, .Width = 100, .Height = 60, .Colours = 32, .ExtraImages = 2},
    // Data that begin with a pixel code: the start counts as a clear; the later clears stay.
    {.Name = "no leading clear at size 8",
     .Kind = Shape::Photo,
     .Width = 320,
     .Height = 200,
     .Colours = 256,
     .FirstClear = false},
    {.Name = "no leading clear at size 8, interlaced",
     .Kind = Shape::Photo,
     .Width = 320,
     .Height = 200,
     .Colours = 256,
     .Interlaced = true,
     .FirstClear = false},
    {.Name = "no leading clear at size 3",
     .Kind = Shape::Photo,
     .Width = 333,
     .Height = 111,
     .Colours = 8,
     .FirstClear = false},
    {.Name = "no leading clear at size 3, interlaced",
     .Kind = Shape::Plasma,
     .Width = 201,
     .Height = 75,
     .Colours = 8,
     .Interlaced = true,
     .FirstClear = false},
    {.Name = "no leading clear, a clear every 50 codes",
     .Kind = Shape::Drawing,
     .Width = 160,
     .Height = 120,
     .Colours = 16,
     .ClearEvery = 50,
     .FirstClear = false},
    // The decoder does not count rows: what the data hold goes to the sink, past the screen's height.
    {.Name = "screen lower than the picture",
     .Kind = Shape::Photo,
     .Width = 16,
     .Height = 12,
     .Colours = 64,
     .ScreenHeight = 3},
};

TEST(Differential, RowsEqualGiflibForEveryLayout) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    const Picture picture = Make(c);
    const std::vector<uint8_t> bytes = EncodeGif(StreamOf(c, picture, c.Stray));
    // Confirms that the encoder really left out the first clear; otherwise these cases would test
    // the ordinary layout again.
    if (!c.FirstClear) {
      const GifImage image = StreamOf(c, picture, false).Images[0];
      const std::vector<uint8_t> codes = LzwEncode(image.Pixels, image);
      const int m = c.MinCodeSize ? c.MinCodeSize : MinCodeSizeFor(picture.Pixels);
      // The first code is m + 1 bits wide, packed from the low bit up, and 1 << m is the clear
      // code. For m = 3 the mask is 15 and the clear code 8; for m = 8 they are 511 and 256, so
      // the ninth bit has to come from codes[1].
      ASSERT_NE((codes[0] | codes[1] << 8) & ((2 << m) - 1), 1 << m) << "the data begin with a pixel code";
    }
    // giflib refuses bytes that introduce no block; it reads the same stream without them.
    bool error = false;
    const RowList expected = GiflibRows(EncodeGif(StreamOf(c, picture, false)), error);
    ASSERT_FALSE(error);
    // The count follows the picture's height, not the screen's: 12 rows are expected where the
    // screen is only 3 high.
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.Height));
    // Checks giflib's rows against the encoder's own input, so an encoding mistake shows up here
    // and is not blamed on the decoder. DGifGetLine gives rows in the order of the data, hence the
    // interlace flag.
    ASSERT_EQ(expected, RowsOf(picture.Pixels, c.Width, c.Interlaced));
    const GifRun run = ShowBytes(bytes);
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.OpenFiles, 0);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(run.Rows.size(), expected.size());
    for (size_t y = 0; y < expected.size(); ++y) {
      ASSERT_EQ(run.Rows[y], expected[y]) << "row " << y;
    }
    // LzwState still holds what this case's run left, so it is read before the next case decodes.
    // 4096 is one past 4095, the highest code of 12 bits, and the code size must not grow beyond
    // that.
    if (c.FillsTable) {
      EXPECT_EQ(LzwState.CodeSize, 12) << "the data go on at 12 bits";
      EXPECT_EQ(LzwState.NextFree, 4096) << "the table is full";
    }
  }
}

// Pictures shown one after another on one PC, as a slide show does, each as giflib reads it:
// nothing of one picture's table, code widths or file leaks into the next, whatever the code
// sizes that follow each other (a larger one after a smaller, whose entries overwrote the
// larger one's roots), also after a damaged one or one that is cut short.
TEST(Differential, PicturesInTurnOnOnePcEqualGiflib) {
  struct InTurn {
    const char* Name;
    Picture Pixels;
    size_t CutTo = 0;   // > 0: the file ends after so many bytes, inside the image data
  };
  const InTurn pictures[] = {
      {"256 colours", PhotoPicture(160, 100, 256)},
      {"4 colours", PhotoPicture(97, 61, 4)},
      {"256 colours after 4", PhotoPicture(120, 90, 256)},
      {"cut short", PhotoPicture(200, 150, 256), 2000},
      {"32 colours after a cut one", PlasmaPicture(129, 91, 32)},
      {"one pixel", NoisePicture(1, 1, 4, 3)},
      {"256 colours again", PlasmaPicture(300, 40, 256)},
  };
  TempDir dir;
  FreshPc(dir);
  int number = 0;
  for (const InTurn& p : pictures) {
    SCOPED_TRACE(p.Name);
    std::vector<uint8_t> bytes = MakeGif(p.Pixels);
    const RowList whole = RowsOf(p.Pixels.Pixels, p.Pixels.Width);
    if (p.CutTo == 0) {
      bool error = false;
      ASSERT_EQ(GiflibRows(bytes, error), whole);
    } else {
      bytes.resize(p.CutTo);
    }
    const std::string name = "PIC" + std::to_string(++number) + ".GIF";
    dir.Write(name, bytes);
    Recorded = RecordedRows{};
    EXPECT_EQ(ShowGif(name.c_str(), RecordRow), GifResult::Ok);
    // A file cut short gives the rows its data hold whole, each as it should be.
    if (p.CutTo == 0) {
      EXPECT_EQ(Recorded.Rows.size(), whole.size());
    } else {
      EXPECT_GT(Recorded.Rows.size(), 0u);
      EXPECT_LT(Recorded.Rows.size(), whole.size());
    }
    ASSERT_LE(Recorded.Rows.size(), whole.size());
    for (size_t y = 0; y < Recorded.Rows.size(); ++y) ASSERT_EQ(Recorded.Rows[y], whole[y]) << "row " << y;
  }
  EXPECT_EQ(DosQuery().OpenFiles, 0);
}

// The same pixels give the same rows whatever sub-block size carries the codes.
TEST(Differential, CodesCrossingSubBlocksDecodeAlike) {
  const Picture p = PhotoPicture(77, 33, 256);
  // At size 1 any code of nine bits or more spans at least two sub-blocks; the other sizes move
  // the boundaries to different bits within the codes.
  for (int size : {1, 2, 3, 5, 8, 13, 100, 255}) {
    SCOPED_TRACE(size);
    GifOptions options;
    options.SubBlockSize = size;
    const GifRun run = ShowBytes(MakeGif(p, options));
    EXPECT_EQ(run.Result, 0);
    // The expected rows come straight from the pixels, so each size is held to the same result
    // without giflib.
    EXPECT_EQ(run.Rows, RowsOf(p.Pixels, p.Width));
  }
}

}   // namespace
