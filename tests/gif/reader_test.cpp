// The GIF stream reader: which files are read, what CurrentInfo and SavedInfo hold after, which
// result comes back, and that no file stays open.
#include "gif/reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "display/image_info.h"
#include "gif/gif_run.h"
#include "gif/lzw.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "store/line_store.h"
#include "store/show_gif.h"
#include "support/gif_fixtures.h"

namespace {

std::vector<uint8_t> SmallGif() { return MakeGif(NoisePicture(6, 4, 4, 5), GifOptions{}); }

TEST(ReadGif, SignatureIsComparedExactly) {
  struct Case {
    const char* Signature;
    int16_t Result;
  };
  for (const Case c : {Case{"GIF87a", 0}, Case{"GIF89a", 0}, Case{"GIF88a", 1}, Case{"gif89a", 1}, Case{"GIF89A", 1},
                       Case{"GIF87b", 1}}) {
    SCOPED_TRACE(c.Signature);
    std::vector<uint8_t> bytes = SmallGif();
    std::memcpy(bytes.data(), c.Signature, 6);
    const GifRun run = ShowBytes(bytes);
    EXPECT_EQ(run.Result, c.Result);
    EXPECT_EQ(run.Rows.size(), c.Result == 0 ? 4u : 0u);
    EXPECT_EQ(run.OpenFiles, 0);
  }
}

TEST(ReadGif, TrailerBeforeAnyImageEndsWithNoRow) {
  for (int16_t display : {0, 1}) {
    SCOPED_TRACE(display);
    const GifRun run = display ? ShowBytes(MakeEmptyGif(8, 8)) : ReadInfo(MakeEmptyGif(8, 8));
    EXPECT_EQ(run.Result, 0);
    EXPECT_TRUE(run.Rows.empty());
    EXPECT_EQ(run.OpenFiles, 0);
  }
}

// A small good file cut at every length: the cut decides the result, and no read ever goes past
// the reader's or the decoder's buffers (the sanitizer build watches that).
TEST(ReadGif, FileCutAtEveryOffset) {
  const Picture p = PhotoPicture(9, 7, 16);
  GifStream s;
  s.GlobalTable = p.Palette;
  GifImage image;
  image.Width = 9;
  image.Height = 7;
  image.Pixels = p.Pixels;
  image.LocalTable = RampPalette(4);
  image.SubBlockSize = 10;
  image.Before = {CommentExtension("cut"), GraphicControlExtension(1)};
  s.Images = {image};
  const std::vector<uint8_t> whole = EncodeGif(s);
  // header 6 + screen 7 + table 48 + comment 2+1+3+1 + control 2+1+4+1 + descriptor 10 + local 12
  const size_t dataAt = 6 + 7 + 48 + 7 + 8 + 10 + 12;
  ASSERT_EQ(whole[dataAt], 4);   // the code-size byte
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    const GifRun run = ShowBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    const int16_t want = cut < dataAt ? 1 : cut == dataAt ? -1 : 0;
    EXPECT_EQ(run.Result, want);
    EXPECT_EQ(run.OpenFiles, 0);
    if (cut < dataAt + 2) {
      EXPECT_TRUE(run.Rows.empty());
    }
    if (cut >= whole.size() - 1) {   // the trailer is not needed
      EXPECT_EQ(run.Rows, RowsOf(p.Pixels, 9));
    }
  }
}

TEST(ReadGif, ScreenWidthMustFitTheRowBuffer) {
  struct Case {
    int Width;
    int16_t Result;
  };
  for (const Case c : {Case{0, 1}, Case{2049, 1}, Case{65535, 1}, Case{2048, 0}, Case{1, 0}}) {
    SCOPED_TRACE(c.Width);
    std::vector<uint8_t> bytes = MakeGif(2048, 2, std::vector<uint8_t>(4096, 3), 4);
    bytes[6] = static_cast<uint8_t>(c.Width & 0xFF);   // logical screen width, low byte
    bytes[7] = static_cast<uint8_t>(c.Width >> 8);     // and high byte
    const GifRun run = ShowBytes(bytes);
    EXPECT_EQ(run.Result, c.Result);
    EXPECT_EQ(run.OpenFiles, 0);
    if (c.Result == 1) {
      EXPECT_TRUE(run.Rows.empty());
      EXPECT_EQ(CurrentInfo.ScreenWidth, 0);   // refused before CurrentInfo is touched
      EXPECT_EQ(CurrentInfo.Name[0], '\0');
    } else {
      ASSERT_FALSE(run.Rows.empty());
      EXPECT_EQ(run.Rows[0].size(), static_cast<size_t>(c.Width));
    }
  }
}

// Extensions of every kind, labels nobody defines and bytes that introduce no block are read
// past; a local colour table is read past and the global one is the palette.
TEST(ReadGif, EverythingBeforeTheImageIsReadPast) {
  const Picture p = PlasmaPicture(30, 20, 16);
  GifOptions options;
  options.Extensions = true;
  options.StrayBytes = true;
  options.LocalTable = true;
  std::vector<uint8_t> bytes = MakeGif(p, options);
  const GifRun run = ShowBytes(bytes);
  EXPECT_EQ(run.Result, 0);
  EXPECT_EQ(run.Rows, RowsOf(p.Pixels, 30));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(CurrentInfo.Palette[0][i], p.Palette[3 * i]);
    EXPECT_EQ(CurrentInfo.Palette[1][i], p.Palette[3 * i + 1]);
    EXPECT_EQ(CurrentInfo.Palette[2][i], p.Palette[3 * i + 2]);
  }
  GifStream odd;
  GifImage image;
  image.Width = 30;
  image.Height = 20;
  image.Pixels = p.Pixels;
  image.Before = {GifExtension{0x42, std::vector<uint8_t>(600, 0x2C), 200}};
  odd.Images = {image};
  EXPECT_EQ(ShowBytes(EncodeGif(odd)).Rows, RowsOf(p.Pixels, 30));
}

// Broken blocks before the image: each is not a readable GIF.
TEST(ReadGif, BrokenBlocksBeforeTheImageAreRefused) {
  const std::vector<uint8_t> head = GifBytes().Text("GIF89a").U16(4).U16(4).U8(0).U8(0).U8(0).Take();
  struct Case {
    const char* Name;
    std::vector<uint8_t> Blocks;
  };
  const Case cases[] = {
      {"ends after the screen", {}},
      {"extension without label", {0x21}},
      {"extension without length", {0x21, 0xFE}},
      {"sub-block shorter than its length", {0x21, 0xFE, 5, 'a', 'b'}},
      {"no terminator after sub-blocks", {0x21, 0xFE, 1, 'a'}},
      {"stray bytes then the end", {0x00, 0x11, 0x22}},
      {"image descriptor cut", {0x2C, 0, 0, 0, 0, 4, 0}},
      {"local table cut inside an entry", {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0x81, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> bytes = head;
    bytes.insert(bytes.end(), c.Blocks.begin(), c.Blocks.end());
    const GifRun run = ShowBytes(bytes);
    EXPECT_EQ(run.Result, 1);
    EXPECT_EQ(run.OpenFiles, 0);
  }
}

TEST(ReadGif, RowsAreAsLongAsTheLogicalScreen) {
  const Picture p = NoisePicture(5, 4, 8, 1);
  GifStream s;
  s.ScreenWidth = 10;
  s.ScreenHeight = 4;
  GifImage image;
  image.Left = 3;
  image.Width = 5;
  image.Height = 4;
  image.Pixels = p.Pixels;
  s.Images = {image};
  const GifRun run = ShowBytes(EncodeGif(s));
  EXPECT_EQ(run.Result, 0);
  EXPECT_EQ(run.Rows, RowsOf(p.Pixels, 10));
}

// With display off the reader stops after the image descriptor; SavedInfo holds the file before.
TEST(ReadGif, InformationOnlyDescribesTheFileAndKeepsThePreviousOne) {
  TempDir dir;
  const Picture a = PhotoPicture(40, 30, 256);
  GifOptions interlaced;
  interlaced.Interlaced = true;
  const std::vector<uint8_t> first = MakeGif(a, interlaced);
  const std::vector<uint8_t> second = MakeGif(NoisePicture(12, 9, 4, 2), GifOptions{});
  dir.Write("A.GIF", first);
  dir.Write("B.GIF", second);
  FreshPc(dir);
  ASSERT_EQ(ReadGif("A.GIF"), GifResult::Ok);
  ASSERT_EQ(ReadGif("B.GIF"), GifResult::Ok);
  EXPECT_TRUE(Recorded.Rows.empty());
  EXPECT_EQ(DosQuery().OpenFiles, 0);
  EXPECT_STREQ(CurrentInfo.Name, "B.GIF");
  EXPECT_EQ(CurrentInfo.FileSize, static_cast<int32_t>(second.size()));
  EXPECT_EQ(CurrentInfo.ScreenWidth, 12);
  EXPECT_EQ(CurrentInfo.ScreenHeight, 9);
  EXPECT_EQ(CurrentInfo.Interlaced, 0);
  EXPECT_STREQ(SavedInfo.Name, "A.GIF");
  EXPECT_EQ(SavedInfo.FileSize, static_cast<int32_t>(first.size()));
  EXPECT_EQ(SavedInfo.ScreenWidth, 40);
  EXPECT_EQ(SavedInfo.Interlaced, 1);
}

// The file's size whether the file fits the reader's first chunk, fills it exactly or runs past
// it (then the picture goes on from where the chunk ended), with bytes after the trailer or none.
TEST(ReadGif, FileSizeAroundTheFirstChunk) {
  const Picture small = NoisePicture(6, 4, 4, 5), large = NoisePicture(300, 200, 256, 7);
  struct Case {
    const Picture* Pixels;
    size_t PadTo;   // 0: the file as written
  };
  for (const Case c : {Case{&small, 0}, Case{&small, ReadChunkSize - 1}, Case{&small, ReadChunkSize},
                       Case{&small, ReadChunkSize + 1}, Case{&large, 0}, Case{&large, 3 * ReadChunkSize + 5}}) {
    std::vector<uint8_t> bytes = MakeGif(*c.Pixels, GifOptions{});
    ASSERT_LE(bytes.size(), c.PadTo == 0 ? bytes.size() : c.PadTo);
    if (c.PadTo) bytes.resize(c.PadTo, 0x3B);
    SCOPED_TRACE(bytes.size());
    const GifRun run = ShowBytes(bytes);
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(CurrentInfo.FileSize, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(run.Rows, RowsOf(c.Pixels->Pixels, c.Pixels->Width));
    EXPECT_EQ(run.OpenFiles, 0);
  }
}

// The colour table's sum tells a file under the same name and size with another table from the
// same picture: it follows any change to the table's entries, also changes that a plain xor or
// multiply of the bytes would let cancel (the top bit of two entries, two entries swapped), and
// stays for the same table.
TEST(ReadGif, TableSumFollowsEveryChangeOfTheTable) {
  struct Case {
    int Colours;
    std::vector<int> Flipped;   // bytes of the RGB triples whose bit Bit is flipped
    int Bit;
  };
  const Case cases[] = {{2, {0}, 0},
                        {2, {5}, 7},
                        {4, {9, 10}, 7},
                        {16, {3 * 15 + 2}, 7},
                        {16, {0, 3 * 8}, 7},
                        {256, {0}, 0},
                        {256, {3 * 255 + 1}, 7},
                        {256, {2, 3 * 128 + 2}, 7},
                        {256, {3 * 7, 3 * 15}, 7},
                        {256, {3 * 100, 3 * 101}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Colours << " colours, first byte " << c.Flipped[0]);
    Picture picture = NoisePicture(4, 2, c.Colours, 9);
    ASSERT_EQ(ReadInfo(MakeGif(picture, GifOptions{})).Result, 0);
    const uint32_t before = CurrentInfo.TableSum;
    ASSERT_EQ(ReadInfo(MakeGif(picture, GifOptions{})).Result, 0);
    EXPECT_EQ(CurrentInfo.TableSum, before) << "the same table";
    for (int at : c.Flipped) picture.Palette[size_t(at)] = uint8_t(picture.Palette[size_t(at)] ^ (1 << c.Bit));
    ASSERT_EQ(ReadInfo(MakeGif(picture, GifOptions{})).Result, 0);
    EXPECT_NE(CurrentInfo.TableSum, before);
  }
  // Two entries swapped.
  Picture picture = NoisePicture(4, 2, 256, 9);
  for (int i = 0; i < 3; ++i) picture.Palette[size_t(3 * 10 + i)] = uint8_t(i);
  for (int i = 0; i < 3; ++i) picture.Palette[size_t(3 * 11 + i)] = uint8_t(100 + i);
  ASSERT_EQ(ReadInfo(MakeGif(picture, GifOptions{})).Result, 0);
  const uint32_t before = CurrentInfo.TableSum;
  for (int i = 0; i < 3; ++i) std::swap(picture.Palette[size_t(3 * 10 + i)], picture.Palette[size_t(3 * 11 + i)]);
  ASSERT_EQ(ReadInfo(MakeGif(picture, GifOptions{})).Result, 0);
  EXPECT_NE(CurrentInfo.TableSum, before);
}

TEST(ReadGif, WithoutGlobalTableThePaletteOfTheFileBeforeStays) {
  TempDir dir;
  const Picture a = PhotoPicture(8, 8, 256);
  GifOptions none;
  none.GlobalTable = false;
  dir.Write("A.GIF", MakeGif(a));
  dir.Write("B.GIF", MakeGif(NoisePicture(8, 8, 4, 3), none));
  FreshPc(dir);
  ASSERT_EQ(ReadGif("A.GIF"), GifResult::Ok);
  ASSERT_EQ(ReadGif("B.GIF"), GifResult::Ok);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(CurrentInfo.Palette[1][i], a.Palette[3 * i + 1]) << i;
}

// PIC opens PIC.gif when PIC does not exist, and PIC itself when it does; Name is PIC either way.
TEST(ReadGif, NameWithoutExtensionTriesGifSecond) {
  TempDir dir;
  const std::vector<uint8_t> withExtension = SmallGif();
  const std::vector<uint8_t> plain = MakeGif(NoisePicture(20, 3, 4, 8), GifOptions{});
  dir.Write("PIC.gif", withExtension);
  FreshPc(dir);
  EXPECT_EQ(ReadGif("PIC"), GifResult::Ok);
  EXPECT_STREQ(CurrentInfo.Name, "PIC");
  EXPECT_EQ(CurrentInfo.FileSize, static_cast<int32_t>(withExtension.size()));
  dir.Write("PIC", plain);
  EXPECT_EQ(ReadGif("PIC"), GifResult::Ok);
  EXPECT_EQ(CurrentInfo.FileSize, static_cast<int32_t>(plain.size()));
  EXPECT_EQ(ReadGif("NONE"), GifResult::NotGif);
  EXPECT_EQ(DosQuery().OpenFiles, 0);
}

// Name holds 127 characters: such a name and its ".gif" retry are the files opened; a longer
// name is refused rather than cut to another file's name.
TEST(ReadGif, LongNamesAreOpenedWholeOrRefused) {
  TempDir dir;
  const std::string longest(127, 'n');
  dir.Write(longest + ".gif", SmallGif());
  dir.Write(std::string(127, 'm'), SmallGif());
  FreshPc(dir);
  EXPECT_EQ(ReadGif(longest.c_str()), GifResult::Ok);
  EXPECT_EQ(std::string(CurrentInfo.Name), longest);
  const std::string tooLong = std::string(128, 'm');
  EXPECT_EQ(ReadGif(tooLong.c_str()), GifResult::NotGif);
  EXPECT_EQ(std::string(CurrentInfo.Name), longest);
  EXPECT_EQ(DosQuery().OpenFiles, 0);
}

TEST(ShowGif, StartsTheStoreAtRowZero) {
  TempDir dir;
  dir.Write("PIC.GIF", SmallGif());
  FreshPc(dir);
  LineStore.NextRow = 77;
  EXPECT_EQ(ShowGif("MISSING.GIF", RecordRow), GifResult::NotGif);
  EXPECT_EQ(LineStore.NextRow, 0);
  LineStore.NextRow = 77;
  EXPECT_EQ(ShowGif("PIC.GIF", RecordRow), GifResult::Ok);
  EXPECT_EQ(Recorded.Rows.size(), 4u);
}

RowResult EndingSink(uint8_t*, int16_t) { throw PcExit{3, true}; }

// A key check in the sink may end the program or restart the loop by unwinding the decode.
TEST(ReadGif, FileIsClosedWhenTheDecodeUnwinds) {
  TempDir dir;
  dir.Write("PIC.GIF", SmallGif());
  FreshPc(dir);
  EXPECT_THROW(Unused(ShowGif("PIC.GIF", EndingSink)), PcExit);
  EXPECT_EQ(DosQuery().OpenFiles, 0);
  EXPECT_EQ(GifReader.Handle, -1);
}

}   // namespace
