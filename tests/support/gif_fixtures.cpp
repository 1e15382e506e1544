// One-call GIF fixtures built on the project's encoder.
#include "support/gif_fixtures.h"

namespace {

// Carries over only the options that shape one image's coding; tables, extensions and stray bytes
// are for the caller to add. The casts keep 16 bits, so w and h must lie in 0 to 65535.
GifImage ImageOf(int w, int h, const std::vector<uint8_t>& pixels, const GifOptions& options) {
  GifImage image;
  image.Width = static_cast<uint16_t>(w);
  image.Height = static_cast<uint16_t>(h);
  image.Pixels = pixels;
  image.Interlaced = options.Interlaced;
  image.MinCodeSize = options.MinCodeSize;
  image.SubBlockSize = options.SubBlockSize;
  return image;
}

}   // namespace

std::vector<uint8_t> MakeGif(int w, int h, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette,
                             GifOptions options) {
  GifStream stream;
  stream.Version89a = options.Version89a;
  stream.ScreenWidth = options.ScreenWidth;
  stream.ScreenHeight = options.ScreenHeight;
  stream.Background = options.Background;
  if (options.GlobalTable) stream.GlobalTable = palette;
  GifImage image = ImageOf(w, h, pixels, options);
  if (options.LocalTable) {
    // Three bytes make one entry, so a 48-byte palette gives a ramp of 16 colours. Inverting it
    // changes every component, since c and 255 - c are never equal for a whole number.
    image.LocalTable = RampPalette(static_cast<int>(palette.size() / 3));
    for (uint8_t& c : image.LocalTable) c = static_cast<uint8_t>(255 - c);
  }
  if (options.Extensions) {
    image.Before = {CommentExtension("made for a test"), PlainTextExtension("hello"),
                    ApplicationExtension("TESTAPP 1.0", {1, 0, 0}), GraphicControlExtension(10, 0)};
  }
  if (options.StrayBytes) image.StrayBefore = {0x00, 0x42, 0xFF};
  stream.Images.push_back(image);
  for (int i = 0; i < options.ExtraImages; ++i) {
    std::vector<uint8_t> other(pixels.size());
    // Rotates the first image's pixels left by i + 1: {1, 2, 3} gives {2, 3, 1}, then {3, 1, 2}.
    // With no pixels the loop body never runs, so the modulo never divides by zero. These images
    // get no local table, extensions or stray bytes.
    for (size_t k = 0; k < other.size(); ++k) other[k] = pixels[(k + 1 + i) % pixels.size()];
    stream.Images.push_back(ImageOf(w, h, other, options));
  }
  return EncodeGif(stream);
}

std::vector<uint8_t> MakeGif(int w, int h, const std::vector<uint8_t>& pixels, int colours, GifOptions options) {
  return MakeGif(w, h, pixels, RampPalette(colours), options);
}

std::vector<uint8_t> MakeGif(const Picture& picture, GifOptions options) {
  return MakeGif(picture.Width, picture.Height, picture.Pixels, picture.Palette, options);
}

std::vector<uint8_t> MakeEmptyGif(int w, int h) {
  // After the size come the packed flags (zero: no global table), the background index and the
  // aspect ratio; 3Bh is the trailer.
  return GifBytes().Text("GIF89a").U16(w).U16(h).U8(0).U8(0).U8(0).U8(0x3B).Take();
}
