// The sharp scaler: per axis a table of taps, then each source row scaled across once and the
// screen rows blended from those.
#include "host/frontend/live/window_scale.h"

#include <algorithm>
#include <cstring>

// One tap, in exact integer arithmetic where it matters: the screen pixel's centre in source
// units is (2j + 1) S / 2D. Within the middle of a source pixel (all but 1/2k of it at each side,
// k the whole factor) it takes that pixel alone; in the 1/k wide band around the edge between two
// pixels it blends them linearly, as a bilinear filter over the image enlarged k times would.
static ScaleTap TapFor(int j, int64_t source, int64_t screen, int64_t factor) {
  const int64_t numerator = (2 * j + 1) * source, denominator = 2 * screen;
  const int64_t pixel = numerator / denominator, rest = numerator % denominator;
  // the centre's offset from the middle of its pixel, over 2 * denominator: 2 rest - denominator
  const int64_t offset = 2 * rest - denominator;
  const int64_t middle = (factor - 1) * denominator;   // the band's start, over 2 k denominator
  ScaleTap tap{int(pixel), 0};
  if (factor * offset > middle) {   // towards the next pixel
    tap.Weight = int((factor * offset - middle) * 256 / (2 * denominator));
  } else if (factor * offset < -middle) {   // towards the one before
    tap.First = int(pixel) - 1;
    tap.Weight = int(256 + (factor * offset + middle) * 256 / (2 * denominator));
  }
  if (tap.First < 0) tap = ScaleTap{0, 0};
  if (tap.First >= source - 1) tap = ScaleTap{int(source) - 1, 0};
  if (tap.Weight >= 256) tap = ScaleTap{tap.First + 1, 0};
  return tap;
}

std::vector<ScaleTap> SharpScaleTaps(int sourceSize, int screenSize) {
  std::vector<ScaleTap> taps(size_t(std::max(screenSize, 0)));
  if (sourceSize <= 0) return taps;
  const int factor = std::max(1, screenSize / sourceSize);
  for (int j = 0; j < screenSize; ++j) taps[size_t(j)] = TapFor(j, sourceSize, screenSize, factor);
  return taps;
}

static uint8_t Blend(uint8_t a, uint8_t b, int weight) { return uint8_t((a * (256 - weight) + b * weight + 128) >> 8); }

// One source row scaled across into width pixels.
static void ScaleRow(const uint8_t* source, const std::vector<ScaleTap>& columns, uint8_t* out) {
  for (const ScaleTap& tap : columns) {
    const uint8_t* a = source + size_t(tap.First) * 3;
    if (tap.Weight == 0) {
      std::memcpy(out, a, 3);
    } else {
      for (int c = 0; c < 3; ++c) out[c] = Blend(a[c], a[c + 3], tap.Weight);
    }
    out += 3;
  }
}

void SharpScale(const ScreenImage& image, int width, int height, ScreenImage& out) {
  out.Width = std::max(width, 0);
  out.Height = std::max(height, 0);
  out.Rgb.assign(size_t(out.Width) * out.Height * 3, 0);
  if (image.Width <= 0 || image.Height <= 0 || out.Rgb.empty()) return;
  const std::vector<ScaleTap> columns = SharpScaleTaps(image.Width, out.Width);
  const std::vector<ScaleTap> rows = SharpScaleTaps(image.Height, out.Height);
  const size_t rowBytes = size_t(out.Width) * 3;
  std::vector<uint8_t> across(size_t(image.Height) * rowBytes);   // each source row, scaled across
  std::vector<bool> done(size_t(image.Height), false);
  auto scaled = [&](int row) {
    if (!done[size_t(row)])
      ScaleRow(&image.Rgb[size_t(row) * image.Width * 3], columns, &across[size_t(row) * rowBytes]);
    done[size_t(row)] = true;
    return &across[size_t(row) * rowBytes];
  };
  for (int y = 0; y < out.Height; ++y) {
    const ScaleTap tap = rows[size_t(y)];
    uint8_t* target = &out.Rgb[size_t(y) * rowBytes];
    const uint8_t* a = scaled(tap.First);
    if (tap.Weight == 0) {
      std::memcpy(target, a, rowBytes);
      continue;
    }
    const uint8_t* b = scaled(tap.First + 1);
    for (size_t i = 0; i < rowBytes; ++i) target[i] = Blend(a[i], b[i], tap.Weight);
  }
}
