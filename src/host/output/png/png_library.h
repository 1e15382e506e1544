// libpng loaded at the first PNG written or read: a run that writes no picture never maps it, nor
// zlib and the maths library it brings in, which would cost every start about a tenth of a
// millisecond. The PNG files call libpng only through the table here.
#pragma once
#include <png.h>
#include <string>

// Every libpng function the PNG files use, by name without the png_ prefix.
// clang-format off
#define VIEWER_PNG_FUNCTIONS(X)    \
  X(create_write_struct)           \
  X(create_read_struct)            \
  X(create_info_struct)            \
  X(destroy_write_struct)          \
  X(destroy_read_struct)           \
  X(set_longjmp_fn)                \
  X(longjmp)                       \
  X(init_io)                       \
  X(set_IHDR)                      \
  X(set_PLTE)                      \
  X(set_filter)                    \
  X(set_compression_strategy)      \
  X(set_compression_level)         \
  X(set_compression_buffer_size)   \
  X(set_compression_mem_level)     \
  X(write_info)                    \
  X(write_row)                     \
  X(write_end)                     \
  X(write_chunk)                   \
  X(read_info)                     \
  X(read_update_info)              \
  X(read_row)                      \
  X(read_end)                      \
  X(set_palette_to_rgb)            \
  X(get_color_type)                \
  X(get_bit_depth)                 \
  X(get_interlace_type)            \
  X(get_rowbytes)                  \
  X(get_image_width)               \
  X(get_image_height)
// clang-format on

struct PngLibraryRecord {
  void* Handle = nullptr;   // from dlopen; null until PngLoad succeeds
  std::string Failure;      // why the last PngLoad failed, in the loader's words; empty once loaded
#define VIEWER_PNG_POINTER(name) decltype(&::png_##name) name = nullptr;
  VIEWER_PNG_FUNCTIONS(VIEWER_PNG_POINTER)
#undef VIEWER_PNG_POINTER
};
extern PngLibraryRecord Png;

// Maps libpng and finds every function; false with Png.Failure when the library or one of its
// functions is not there (a later call tries again). Loading twice keeps the first mapping.
bool PngLoad();
