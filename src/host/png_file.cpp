// PNG output of screen images. libpng reports errors by longjmp, so everything that must be
// released afterwards is set up before setjmp.
#include "host/png_file.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

// libpng's own handlers print to standard error; a failure here is a result, so they stay quiet.
static void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Unlike PngError, this handler returns, so libpng carries on after a warning and the image can
// still succeed.
static void PngWarning(png_structp, png_const_charp) {}

int WritePng(const std::string& path, const ScreenImage& image) {
  // Three bytes per pixel with no padding: 640 x 400 needs exactly 768000 bytes. The row pointers
  // taken below rely on this match. Each factor is widened to size_t first, so the product is not
  // computed in int.
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Rgb.size() != size_t(image.Width) * size_t(image.Height) * 3)
    return PngFailed;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return PngFailed;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Volatile because it is changed after setjmp and read after a possible longjmp; a plain local
  // would have an indeterminate value then.
  volatile int result = PngFailed;
  // An error inside libpng comes back here with setjmp giving 1, so the body is skipped and the
  // cleanup below still runs.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.Width), png_uint_32(image.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.Height; ++y)
      png_write_row(png, &image.Rgb[size_t(y) * size_t(image.Width) * 3]);
    png_write_end(png, nullptr);
    result = PngOk;
  }
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a full disk may show up only here, after libpng
  // has finished without an error.
  if (std::fclose(file) != 0) result = PngFailed;
  return result;
}

int ReadPng(const std::string& path, ScreenImage& image) {
  image = ScreenImage{};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return PngFailed;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile int result = PngFailed;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    // No conversions are requested from libpng, so only this format yields rows of exactly Width *
    // 3 bytes. Another format leaves result at PngFailed without a jump.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8 &&
        png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
      image.Width = int(png_get_image_width(png, info));
      image.Height = int(png_get_image_height(png, info));
      image.Rgb.resize(size_t(image.Width) * size_t(image.Height) * 3);
      for (int y = 0; y < image.Height; ++y)
        png_read_row(png, &image.Rgb[size_t(y) * size_t(image.Width) * 3], nullptr);
      png_read_end(png, nullptr);
      result = PngOk;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  // An error in a later row arrives after the size and some rows are already stored, so the
  // partial image is dropped.
  if (result != PngOk) image = ScreenImage{};
  return result;
}
