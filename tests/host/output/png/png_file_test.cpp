// PNG snapshots: the indexed form a snapshot is written in gives a reader the same pixels as the
// RGB form of the same screen, in every kind of mode; an image read back is the image written;
// a file written over holds the new image alone; files that are not such images fail.
#include <gtest/gtest.h>

#include <png.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "host/output/png/png_file.h"
#include "pc/bios.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "support/screen_compare.h"
#include "support/temp_dir.h"

namespace {

// A PNG file decoded by libpng's own reader into 8-bit RGB, whatever its colour type.
struct Decoded {
  bool Ok = false;
  bool Indexed = false;   // stored with a palette
  int Colours = 0;        // palette entries
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
};

Decoded Decode(const std::string& path) {
  Decoded out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  out.Indexed = image.format & PNG_FORMAT_FLAG_COLORMAP;
  out.Colours = int(image.colormap_entries);
  image.format = PNG_FORMAT_RGB;
  out.Width = int(image.width);
  out.Height = int(image.height);
  out.Rgb.resize(PNG_IMAGE_SIZE(image));
  out.Ok = png_image_finish_read(&image, nullptr, out.Rgb.data(), 0, nullptr) != 0;
  return out;
}

void SetMode(uint8_t mode) {
  Regs regs;
  regs.AX = mode;
  Int10(regs);
}

void SetDac(const std::vector<uint8_t>& rgb) {
  Regs regs;
  regs.AX = 0x1012;
  regs.BX = 0;
  regs.CX = uint16_t(rgb.size() / 3);
  Int10Block(regs, rgb.data());
}

std::vector<uint8_t> Noise(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) byte = uint8_t(random());
  return bytes;
}

// Screens of every kind, each drawn with noise so that every colour shows.
struct ScreenCase {
  const char* Name;
  CardKind Card;
  std::function<void()> Draw;
  int Colours;   // what the palette of the indexed form holds
};

const ScreenCase Screens[] = {
    {"text 80x25 at power-on, every attribute", CardKind::Vga,
     [] {
       std::vector<uint8_t> cells = Noise(80 * 25 * 2, 1);
       FarWriteBlock(0xB800, 0, cells.data(), uint32_t(cells.size()));
     },
     16},
    {"text 132x44", CardKind::Et4000,
     [] {
       SetMode(0x1D);
       std::vector<uint8_t> cells = Noise(132 * 44 * 2, 2);
       FarWriteBlock(0xB800, 0, cells.data(), uint32_t(cells.size()));
     },
     16},
    {"640x480 16 colours, own palette registers", CardKind::Vga,
     [] {
       SetMode(0x12);
       uint8_t registers[17] = {0x3F, 0x01, 0x02, 0x2A, 0x04, 0x05, 0x14, 0x07, 0x38,
                                0x39, 0x3A, 0x15, 0x3C, 0x3D, 0x3E, 0x00, 0x00};
       Regs regs;
       regs.AX = 0x1002;
       Int10Block(regs, registers);
       for (int plane = 0; plane < 4; ++plane) {
         PortOut16(0x3C4, uint16_t(0x02 | (1 << plane) << 8));   // map mask: this plane only
         std::vector<uint8_t> bits = Noise(80 * 480, 10 + uint32_t(plane));
         FarWriteBlock(0xA000, 0, bits.data(), uint32_t(bits.size()));
       }
     },
     16},
    {"640x350 16 colours", CardKind::Et4000,
     [] {
       SetMode(0x10);
       std::vector<uint8_t> bits = Noise(80 * 350, 20);
       FarWriteBlock(0xA000, 0, bits.data(), uint32_t(bits.size()));   // all four planes alike
     },
     16},
    {"320x200 256 colours, own DAC", CardKind::Et4000,
     [] {
       SetMode(0x13);
       std::vector<uint8_t> dac = Noise(256 * 3, 30);
       for (uint8_t& component : dac) component &= 0x3F;
       SetDac(dac);
       std::vector<uint8_t> pixels = Noise(320 * 200, 31);
       FarWriteBlock(0xA000, 0, pixels.data(), uint32_t(pixels.size()));
     },
     256},
    {"screen off", CardKind::Et4000,
     [] {
       SetMode(0x13);
       std::vector<uint8_t> pixels = Noise(320 * 200, 40);
       FarWriteBlock(0xA000, 0, pixels.data(), uint32_t(pixels.size()));
       PortOut8(0x3C4, 0x01);
       PortOut8(0x3C5, uint8_t(PortIn8(0x3C5) | 0x20));
     },
     1},
};

TEST(PngFile, IndexedSnapshotGivesTheSamePixelsAsTheRgbForm) {
  TempDir dir;
  for (const ScreenCase& c : Screens) {
    SCOPED_TRACE(c.Name);
    PcConfig config;
    config.Card = c.Card;
    PcReset(config, FrontEnd{});
    c.Draw();
    ScreenImage rgb;
    RenderScreen(rgb);
    IndexedScreen indexed;
    RenderIndexed(indexed);
    IndexedScreen storage;   // the view of the same screen: the same indexes and palette
    const IndexedView view = ViewIndexed(storage);
    ASSERT_EQ(view.Screen->Width, indexed.Width);
    ASSERT_EQ(view.Screen->Height, indexed.Height);
    EXPECT_TRUE(std::equal(indexed.Pixels.begin(), indexed.Pixels.end(), view.Pixels));
    EXPECT_EQ(view.Screen->Colours, indexed.Colours);
    EXPECT_EQ(0, std::memcmp(view.Screen->Palette, indexed.Palette, sizeof indexed.Palette));
    ASSERT_EQ(WritePng(dir.Path() + "/view.png", view), PngResult::Ok);
    EXPECT_TRUE(Decode(dir.Path() + "/view.png").Rgb == rgb.Rgb);
    ASSERT_EQ(WritePng(dir.Path() + "/rgb.png", rgb), PngResult::Ok);
    ASSERT_EQ(WritePng(dir.Path() + "/indexed.png", indexed), PngResult::Ok);

    Decoded fromRgb = Decode(dir.Path() + "/rgb.png");
    Decoded fromIndexed = Decode(dir.Path() + "/indexed.png");
    ASSERT_TRUE(fromRgb.Ok);
    ASSERT_TRUE(fromIndexed.Ok);
    EXPECT_FALSE(fromRgb.Indexed);
    EXPECT_TRUE(fromIndexed.Indexed);
    EXPECT_EQ(fromIndexed.Colours, c.Colours);
    EXPECT_EQ(fromIndexed.Width, rgb.Width);
    EXPECT_EQ(fromIndexed.Height, rgb.Height);
    EXPECT_TRUE(fromIndexed.Rgb == fromRgb.Rgb);
    EXPECT_TRUE(fromRgb.Rgb == rgb.Rgb);

    ScreenImage back;   // the reader the tests use takes either form
    ASSERT_EQ(ReadPng(dir.Path() + "/indexed.png", back), PngResult::Ok);
    EXPECT_TRUE(SameScreen(back, rgb));
  }
}

TEST(PngFile, AnImageReadBackIsTheImageWritten) {
  TempDir dir;
  ScreenImage image;
  image.Width = 5;
  image.Height = 3;
  for (int i = 0; i < 5 * 3 * 3; ++i) image.Rgb.push_back(uint8_t(i * 17));
  ASSERT_EQ(WritePng(dir.Path() + "/a.png", image), PngResult::Ok);
  ScreenImage back;
  ASSERT_EQ(ReadPng(dir.Path() + "/a.png", back), PngResult::Ok);
  EXPECT_TRUE(SameScreen(back, image));
}

// Every file of a directory: name, and its bytes' length and a checksum.
std::map<std::string, std::pair<size_t, uint64_t>> Listing(const std::string& dir) {
  std::map<std::string, std::pair<size_t, uint64_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t sum = 1469598103934665603ull;   // FNV-1a
    for (unsigned char c : bytes) sum = (sum ^ c) * 1099511628211ull;
    files[entry.path().filename().string()] = {bytes.size(), sum};
  }
  return files;
}

// A snapshot written over an existing file, longer or shorter than the new one, leaves exactly the
// bytes a fresh file gets, for the stored and the run-length form alike; the other files,
// among them one whose name differs only in case, keep their bytes.
TEST(PngFile, WritingOverAFileLeavesTheNewImageAloneAndNothingElseTouched) {
  IndexedScreen noisy;   // most pixels differ from their neighbour: stored
  noisy.Width = 64;
  noisy.Height = 48;
  noisy.Colours = 256;
  std::mt19937 random(5);
  for (int i = 0; i < 64 * 48; ++i) noisy.Pixels.push_back(uint8_t(random()));
  IndexedScreen flat = noisy;   // runs: compressed
  for (int i = 0; i < 64 * 48; ++i) flat.Pixels[size_t(i)] = uint8_t(i / 500);
  for (const IndexedScreen* screen : {&noisy, &flat}) {
    TempDir dir;
    ASSERT_EQ(WritePng(dir.Path() + "/fresh.png", *screen), PngResult::Ok);
    const std::string fresh = dir.Read("fresh.png");
    dir.Write("work/shot.png", std::string(fresh.size() * 3, char(0xAA)));
    dir.Write("work/short.png", std::string("0123456789"));
    dir.Write("work/SHOT.PNG", std::string(5000, 'x'));
    dir.Write("work/other.png", fresh);
    auto before = Listing(dir.Path() + "/work");

    ASSERT_EQ(WritePng(dir.Path() + "/work/shot.png", *screen), PngResult::Ok);
    ASSERT_EQ(WritePng(dir.Path() + "/work/short.png", *screen), PngResult::Ok);
    EXPECT_EQ(dir.Read("work/shot.png"), fresh);
    EXPECT_EQ(dir.Read("work/short.png"), fresh);
    ScreenImage back;
    ASSERT_EQ(ReadPng(dir.Path() + "/work/shot.png", back), PngResult::Ok);
    EXPECT_EQ(back.Width, 64);

    auto after = Listing(dir.Path() + "/work");
    before["shot.png"] = before["short.png"] = after["other.png"];   // the two now hold fresh's bytes
    EXPECT_EQ(after, before);
  }
}

// Sixteen-colour rows are stored two indexes a byte; a row of an odd width ends in half a byte.
TEST(PngFile, SixteenColourRowsOfAnOddWidthKeepEveryPixel) {
  TempDir dir;
  IndexedScreen screen;
  screen.Width = 13;   // eight indexes, two pairs and a half byte
  screen.Height = 3;
  screen.Colours = 16;
  for (int i = 0; i < 16; ++i) screen.Palette[i][0] = uint8_t(i * 17), screen.Palette[i][1] = uint8_t(255 - i * 16);
  for (int i = 0; i < screen.Width * screen.Height; ++i) screen.Pixels.push_back(uint8_t((i * 7) % 16));
  ASSERT_EQ(WritePng(dir.Path() + "/odd.png", screen), PngResult::Ok);
  ScreenImage back;
  ASSERT_EQ(ReadPng(dir.Path() + "/odd.png", back), PngResult::Ok);
  ASSERT_EQ(back.Width, 13);
  ASSERT_EQ(back.Height, 3);
  for (size_t i = 0; i < screen.Pixels.size(); ++i) {
    const uint8_t* want = screen.Palette[screen.Pixels[i]];
    EXPECT_EQ(std::vector<uint8_t>(back.Rgb.begin() + long(i * 3), back.Rgb.begin() + long(i * 3 + 3)),
              std::vector<uint8_t>(want, want + 3))
        << "pixel " << i;
  }
}

TEST(PngFile, WritingAndReadingFailCleanly) {
  TempDir dir;
  ScreenImage image;
  EXPECT_EQ(WritePng(dir.Path() + "/empty.png", image), PngResult::Failed);   // nothing to show
  image.Width = 2;
  image.Height = 2;
  image.Rgb.assign(11, 0);   // one byte short
  EXPECT_EQ(WritePng(dir.Path() + "/short.png", image), PngResult::Failed);
  image.Rgb.assign(12, 0);
  EXPECT_EQ(WritePng(dir.Path() + "/no/such/dir/a.png", image), PngResult::Failed);

  IndexedScreen screen;
  EXPECT_EQ(WritePng(dir.Path() + "/empty.png", screen), PngResult::Failed);
  screen.Width = 2;
  screen.Height = 2;
  screen.Colours = 16;
  screen.Pixels = {0, 15, 16, 1};   // 16 is past the palette
  EXPECT_EQ(WritePng(dir.Path() + "/outside.png", screen), PngResult::Failed);
  screen.Width = 10;
  screen.Pixels.assign(20, 15);
  screen.Pixels[13] = 0x20;   // past the palette, beyond the first eight indexes
  EXPECT_EQ(WritePng(dir.Path() + "/outside.png", screen), PngResult::Failed);
  screen.Colours = 12;   // not a power of two
  screen.Pixels.assign(20, 11);
  screen.Pixels[19] = 12;
  EXPECT_EQ(WritePng(dir.Path() + "/outside.png", screen), PngResult::Failed);
  EXPECT_FALSE(dir.Exists("outside.png"));
  screen.Width = 2;
  screen.Colours = 16;
  screen.Pixels = {0, 15, 2};   // one pixel short
  EXPECT_EQ(WritePng(dir.Path() + "/short.png", screen), PngResult::Failed);

  ScreenImage back;
  EXPECT_EQ(ReadPng(dir.Path() + "/missing.png", back), PngResult::Failed);
  dir.Write("text.png", "not a picture at all");
  EXPECT_EQ(ReadPng(dir.Path() + "/text.png", back), PngResult::Failed);
  EXPECT_EQ(back.Width, 0);
}

}   // namespace
