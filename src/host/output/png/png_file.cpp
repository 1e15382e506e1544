// PNG output of screen images. libpng reports errors by longjmp, so everything that must be
// released afterwards is set up before setjmp.
#include "host/output/png/png_file.h"

#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/options/outputs.h"
#include "host/output/png/adler32.h"
#include "host/output/png/png_library.h"

// libpng's own handlers print to standard error; a failure here is a result, so they stay quiet.
static void PngError(png_structp png, png_const_charp) { Png.longjmp(png, 1); }
static void PngWarning(png_structp, png_const_charp) {}

// Has write fill a fresh libpng write struct that writes to file, to the file's end; Ok when
// write returned and the file took every byte.
template <class Write>
static PngResult WriteTo(FILE* file, const Write& write) {
  if (!PngLoad()) return PngResult::Failed;
  png_structp png = Png.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? Png.create_info_struct(png) : nullptr;
  volatile PngResult result = PngResult::Failed;
  if (info && setjmp(*Png.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf))) == 0) {
    Png.init_io(png, file);
    write(png, info);
    if (std::fflush(file) == 0) result = PngResult::Ok;
  }
  Png.destroy_write_struct(&png, &info);
  return result;
}

// The header chunks, then the snapshot's mark, which tells a later run the file is its own.
static void WriteMarkedInfo(png_structp png, png_infop info) {
  Png.write_info(png, info);
  Png.write_chunk(png, reinterpret_cast<png_const_bytep>("tEXt"),
                  reinterpret_cast<png_const_bytep>(SnapshotMark.data()), SnapshotMark.size());
}

// An existing file is written over in place and then cut to its new length, rather than cut to
// nothing first: the file system then keeps its blocks instead of freeing and allocating them
// again, and does not flush the file when it is closed.
template <class Write>
static PngResult WriteFile(const std::string& path, const Write& write) {
  FILE* file = std::fopen(path.c_str(), "r+b");
  if (!file) file = std::fopen(path.c_str(), "wb");
  if (!file) return PngResult::Failed;
  PngResult result = WriteTo(file, write);
  const long end = std::ftell(file);
  if (end < 0 || ftruncate(fileno(file), end) != 0) result = PngResult::Failed;
  if (std::fclose(file) != 0) result = PngResult::Failed;
  return result;
}

static bool Writable(const ScreenImage& image) {
  return image.Width > 0 && image.Height > 0 && image.Rgb.size() == size_t(image.Width) * size_t(image.Height) * 3;
}

// What libpng is given to write the RGB image.
static auto RgbWriter(const ScreenImage& image) {
  return [&image](png_structp png, png_infop info) {
    Png.set_IHDR(png, info, png_uint_32(image.Width), png_uint_32(image.Height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    WriteMarkedInfo(png, info);
    for (int y = 0; y < image.Height; ++y) Png.write_row(png, &image.Rgb[size_t(y) * size_t(image.Width) * 3]);
    Png.write_end(png, nullptr);
  };
}

PngResult WritePng(const std::string& path, const ScreenImage& image) {
  return Writable(image) ? WriteFile(path, RgbWriter(image)) : PngResult::Failed;
}

PngResult WritePng(std::FILE* file, const ScreenImage& image) {
  return Writable(image) ? WriteTo(file, RgbWriter(image)) : PngResult::Failed;
}

// How many pixels of every 32nd row differ from the one before them: enough to tell a screen of
// runs from one of noise.
static size_t SampledChanges(int width, int height, const uint8_t* pixels, size_t& sampled) {
  size_t changes = 0;
  sampled = 0;
  for (int y = 0; y < height; y += 32) {
    const uint8_t* row = pixels + size_t(y) * size_t(width);
    for (int x = 1; x < width; ++x) changes += row[x] != row[x - 1];
    sampled += size_t(width);
  }
  return changes;
}

// Whether most pixels differ from their neighbour (a dithered photograph): compression by runs
// would save a sixth of such a screen's file at seven times the time, so it is stored.
static bool Busy(int width, int height, const uint8_t* pixels) {
  size_t sampled = 0;
  return SampledChanges(width, height, pixels, sampled) > sampled / 2;
}

// Palette images gain nothing from PNG's row filters. On screens with runs (flat drawings, text)
// zlib's run-length matching at its fastest level is several times faster than its default
// search, for files at most a fifth larger and often smaller.
static void RunCompression(png_structp png) {
  Png.set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  Png.set_compression_strategy(png, Z_RLE);
  Png.set_compression_level(png, Z_BEST_SPEED);
  // IDAT chunks of 64 KiB rather than 8.
  Png.set_compression_buffer_size(png, 65536);
  // Run-length matching looks no strings up, so zlib's hash table can be small; its blocks then
  // hold 2 048 symbols instead of 16 384, which costs these screens next to nothing, and it has
  // less memory to clear.
  Png.set_compression_mem_level(png, 5);
}

// The image data of an 8-bit screen as a zlib stream of stored blocks, one block to an IDAT chunk,
// then the end of the file: each row is its filter byte (none) and its indexes, copied once.
// libpng writes the chunks (and their checksums); zlib is not needed to copy bytes.
static void WriteStoredRows(png_structp png, int width, int height, const uint8_t* pixels) {
  constexpr size_t BlockBytes = 65535;   // a stored block's most
  std::vector<uint8_t> chunk(2 + 5 + BlockBytes + 4);
  const size_t rowBytes = size_t(width) + 1, total = rowBytes * size_t(height);
  uint32_t adler = Adler32Start;
  size_t done = 0;   // bytes of the filtered rows written so far
  while (done < total) {
    const size_t size = std::min(total - done, BlockBytes);
    uint8_t* at = chunk.data();
    if (done == 0) {
      *at++ = 0x78;   // deflate, 32 KiB window, no dictionary, fastest
      *at++ = 0x01;
    }
    const bool last = done + size == total;
    *at++ = last ? 1 : 0;
    *at++ = uint8_t(size), *at++ = uint8_t(size >> 8), *at++ = uint8_t(~size), *at++ = uint8_t(~size >> 8);
    uint8_t* data = at;
    for (size_t copied = 0; copied < size;) {   // the block's part of each row it spans
      const size_t row = (done + copied) / rowBytes, column = (done + copied) % rowBytes;
      const size_t take = std::min(rowBytes - column, size - copied);
      uint8_t* out = at;
      size_t indexes = take;
      if (column == 0) *out++ = 0, --indexes;   // the row's filter byte: none
      std::memcpy(out, pixels + row * size_t(width) + (column == 0 ? 0 : column - 1), indexes);
      at += take;
      copied += take;
    }
    adler = Adler32(adler, data, size);
    if (last)
      for (int shift = 24; shift >= 0; shift -= 8) *at++ = uint8_t(adler >> shift);
    Png.write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), chunk.data(), size_t(at - chunk.data()));
    done += size;
  }
  Png.write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
}

// Whether every index is below the palette's size: for a power of two, no index has a bit at or
// above it, which eight indexes at a time tell.
static bool IndexesInPalette(const uint8_t* pixels, size_t count, int colours) {
  if (colours >= 256) return true;
  if ((colours & (colours - 1)) != 0) return *std::max_element(pixels, pixels + count) < colours;
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, pixels + i, 8);
    bits |= eight;
  }
  for (; i < count; ++i) bits |= pixels[i];
  const uint64_t allowed = 0x0101010101010101ull * uint64_t(colours - 1);
  return (bits & ~allowed) == 0;
}

// Two indexes of a row to a byte, the first in the high half, as a 4-bit PNG row holds them; eight
// indexes (each below 16) at a time: byte 2k of the word becomes index 2k << 4 | index 2k + 1,
// and the even bytes are then drawn together.
static void PackNibbles(const uint8_t* row, int width, std::vector<uint8_t>& packed) {
  packed.resize(size_t(width + 1) / 2);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    uint64_t eight;
    std::memcpy(&eight, row + x, 8);
    uint64_t pairs = ((eight << 4) | (eight >> 8)) & 0x00FF00FF00FF00FFull;
    pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFFull;
    const uint32_t four = uint32_t(pairs | pairs >> 16);
    std::memcpy(&packed[size_t(x / 2)], &four, 4);
  }
  for (; x + 1 < width; x += 2) packed[size_t(x / 2)] = uint8_t(row[x] << 4 | row[x + 1]);
  if (width & 1) packed.back() = uint8_t(row[width - 1] << 4);
}

static bool Writable(const IndexedView& view) {
  const IndexedScreen& screen = *view.Screen;
  if (screen.Width <= 0 || screen.Height <= 0 || screen.Colours < 1 || screen.Colours > 256 || !view.Pixels)
    return false;
  return IndexesInPalette(view.Pixels, size_t(screen.Width) * size_t(screen.Height), screen.Colours);
}

// The indexed PNG of the view, by way of a writer that takes a file.
template <class Writer>
static PngResult WriteIndexed(const IndexedView& view, const Writer& writer) {
  const IndexedScreen& screen = *view.Screen;
  const size_t width = size_t(screen.Width);
  std::vector<uint8_t> packed;
  return writer([&](png_structp png, png_infop info) {
    const int depth = screen.Colours <= 16 ? 4 : 8;
    Png.set_IHDR(png, info, png_uint_32(screen.Width), png_uint_32(screen.Height), depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < screen.Colours; ++i)
      palette[i] = png_color{screen.Palette[i][0], screen.Palette[i][1], screen.Palette[i][2]};
    Png.set_PLTE(png, info, palette, screen.Colours);
    const bool busy = Busy(screen.Width, screen.Height, view.Pixels);
    if (busy && depth == 8) {
      WriteMarkedInfo(png, info);
      return WriteStoredRows(png, screen.Width, screen.Height, view.Pixels);
    }
    RunCompression(png);
    if (busy) Png.set_compression_level(png, Z_NO_COMPRESSION);
    WriteMarkedInfo(png, info);
    for (int y = 0; y < screen.Height; ++y) {
      const uint8_t* row = view.Pixels + size_t(y) * width;
      if (depth == 8) {
        Png.write_row(png, row);
        continue;
      }
      PackNibbles(row, screen.Width, packed);
      Png.write_row(png, packed.data());
    }
    Png.write_end(png, nullptr);
  });
}

PngResult WritePng(const std::string& path, const IndexedView& view) {
  if (!Writable(view)) return PngResult::Failed;
  return WriteIndexed(view, [&](const auto& write) { return WriteFile(path, write); });
}

PngResult WritePng(std::FILE* file, const IndexedView& view) {
  if (!Writable(view)) return PngResult::Failed;
  return WriteIndexed(view, [&](const auto& write) { return WriteTo(file, write); });
}

static bool Whole(const IndexedScreen& screen) {
  return screen.Pixels.size() == size_t(std::max(screen.Width, 0)) * size_t(std::max(screen.Height, 0));
}

PngResult WritePng(const std::string& path, const IndexedScreen& screen) {
  return Whole(screen) ? WritePng(path, IndexedView{&screen, screen.Pixels.data()}) : PngResult::Failed;
}

PngResult WritePng(std::FILE* file, const IndexedScreen& screen) {
  return Whole(screen) ? WritePng(file, IndexedView{&screen, screen.Pixels.data()}) : PngResult::Failed;
}

// Reads the rows of an RGB image, or of an indexed one of 8 bits or fewer a pixel turned into
// RGB by libpng; false for any other kind.
static bool ReadRows(png_structp png, png_infop info, ScreenImage& image) {
  const int type = Png.get_color_type(png, info), depth = Png.get_bit_depth(png, info);
  const bool rgb = type == PNG_COLOR_TYPE_RGB && depth == 8;
  if ((!rgb && type != PNG_COLOR_TYPE_PALETTE) || Png.get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
  if (type == PNG_COLOR_TYPE_PALETTE) Png.set_palette_to_rgb(png);
  Png.read_update_info(png, info);
  if (Png.get_rowbytes(png, info) != size_t(Png.get_image_width(png, info)) * 3) return false;
  image.Width = int(Png.get_image_width(png, info));
  image.Height = int(Png.get_image_height(png, info));
  image.Rgb.resize(size_t(image.Width) * size_t(image.Height) * 3);
  for (int y = 0; y < image.Height; ++y) Png.read_row(png, &image.Rgb[size_t(y) * size_t(image.Width) * 3], nullptr);
  Png.read_end(png, nullptr);
  return true;
}

std::string PngLoadFailure() { return Png.Handle ? std::string() : Png.Failure; }

PngResult ReadPng(const std::string& path, ScreenImage& image) {
  image = ScreenImage{};
  if (!PngLoad()) return PngResult::Failed;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return PngResult::Failed;
  png_structp png = Png.create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? Png.create_info_struct(png) : nullptr;
  volatile PngResult result = PngResult::Failed;
  if (info && setjmp(*Png.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf))) == 0) {
    Png.init_io(png, file);
    Png.read_info(png, info);
    if (ReadRows(png, info, image)) result = PngResult::Ok;
  }
  Png.destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (result != PngResult::Ok) image = ScreenImage{};
  return result;
}
