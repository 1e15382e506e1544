// Picture generators: all integer or double arithmetic on the coordinates, no clock, no state.
#include "gif_encoder/pictures.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes indexed pictures from pixel coordinates, with a seeded number sequence added for the
// photo and noise kinds. Each generator gets its colours from SmoothPalette and then fills the
// pixels row by row, clamping or wrapping each index to stay below the colour count. Indexes are
// stored in bytes, so the count has to lie between 1 and 256.
constexpr double Pi = 3.14159265358979323846;

// A palette running smoothly through dark blue, teal, gold and rose (cyclic when asked).
std::vector<uint8_t> SmoothPalette(int colours, bool cyclic) {
  std::vector<uint8_t> table;
  for (int i = 0; i < colours; ++i) {
    // A cyclic palette stops one step short of its start, so wrapping repeats no colour: 4 colours
    // sit at 0, 1/4, 1/2, 3/4, against 0, 1/3, 2/3, 1 otherwise.
    double t = static_cast<double>(i) / std::max(1, cyclic ? colours : colours - 1);
    double a = 2.0 * Pi * t;
    double r = cyclic ? 0.5 + 0.5 * std::sin(a) : 0.1 + 0.9 * t * t;
    double g = cyclic ? 0.5 + 0.5 * std::sin(a + 2.1) : 0.15 + 0.7 * std::sin(Pi * t * 0.9);
    double b = cyclic ? 0.5 + 0.5 * std::sin(a + 4.2) : 0.45 + 0.5 * std::cos(Pi * t * 0.8);
    for (double v : {r, g, b}) {
      // Clamping comes first because the curves may leave 0 to 1; adding 0.5 rounds to nearest.
      table.push_back(static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5));
    }
  }
  return table;
}

uint32_t NextRandom(uint32_t& state) {
  // Unsigned overflow wraps, which the generator relies on. The low bits of such a sequence repeat
  // quickly, so the return drops eight of them.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

}   // namespace

Picture PhotoPicture(int width, int height, int colours) {
  Picture p{width, height, colours, std::vector<uint8_t>(static_cast<size_t>(width) * height),
            SmoothPalette(colours, false)};
  // Pixel x uses slot x + 1, and the spare slot at either end takes error pushed past the edge
  // without a test.
  std::vector<double> error(static_cast<size_t>(width) + 2, 0.0), below(error.size(), 0.0);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    std::fill(below.begin(), below.end(), 0.0);
    double v = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      double u = static_cast<double>(x) / width;
      double light = 0.45 + 0.25 * std::sin(3.1 * u + 1.3 * std::sin(2.2 * v)) + 0.2 * std::cos(4.3 * v - 2.0 * u) +
                     0.12 * std::sin(17.0 * std::hypot(u - 0.62, v - 0.4));
      // Noise of up to 4 palette steps either way.
      double grain = (static_cast<double>(NextRandom(seed) & 1023) / 1023.0 - 0.5) * 8.0;
      double want = std::clamp(light, 0.0, 1.0) * (colours - 1) + error[x + 1] + grain;
      int index = std::clamp(static_cast<int>(std::lround(want)), 0, colours - 1);
      // Floyd-Steinberg diffusion: a wish of 10.4 stores 10 and hands on 0.4, as 0.175 to the
      // right and 0.075, 0.125 and 0.025 to the row below.
      double e = want - index;
      error[x + 2] += e * 7.0 / 16.0;
      below[x] += e * 3.0 / 16.0;
      below[x + 1] += e * 5.0 / 16.0;
      below[x + 2] += e * 1.0 / 16.0;
      p.Pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index);
    }
    // The collected errors become the current row's; the old buffer is cleared at the top of the
    // loop.
    std::swap(error, below);
  }
  return p;
}

Picture PlasmaPicture(int width, int height, int colours) {
  static constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Picture p{width, height, colours, std::vector<uint8_t>(static_cast<size_t>(width) * height),
            SmoothPalette(colours, true)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double u = 8.0 * x / width, v = 6.0 * y / height;
      double f = std::sin(u) + std::sin(0.7 * v + 0.5 * u) + std::sin(std::hypot(u - 4.0, v - 3.0)) +
                 std::sin(0.5 * std::hypot(u + 2.0, v - 7.0));
      // The four sines span -4 to 4, mapped to 0 to colours. The matrix shifts that by less than
      // half an index.
      double t = (f + 4.0) / 8.0 * colours + (Bayer[y & 3][x & 3] - 7.5) / 16.0;
      // Floor sends -0.3 to -1, where a plain cast would give 0. The remainder can then be
      // negative, so the next line adds colours: with 16, -1 becomes 15.
      int index = static_cast<int>(std::floor(t)) % colours;
      p.Pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((index + colours) % colours);
    }
  }
  return p;
}

Picture DrawingPicture(int width, int height, int colours) {
  Picture p{width, height, colours, std::vector<uint8_t>(static_cast<size_t>(width) * height),
            SmoothPalette(colours, true)};
  // Wrapping keeps the fixed colour numbers below valid in small palettes.
  auto colour = [colours](int k) { return static_cast<uint8_t>(k % colours); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t c = colour(y * 4 / std::max(1, height) + 1);   // four sky bands
      double dx = x - width * 0.7, dy = y - height * 0.3;
      // From here on later shapes paint over earlier ones, so the order of these tests decides
      // what shows.
      if (dx * dx + dy * dy < (height * 0.12) * (height * 0.12)) c = colour(colours / 2);
      if (y > height * 2 / 3) c = colour(3 + (x * 5 / std::max(1, width)) % 2);
      if (x > width / 8 && x < width * 3 / 8 && y > height / 2 && y < height * 5 / 6) c = colour(6);
      // Lies wholly inside the rectangle above and would vanish if tested before it.
      if (x > width / 5 && x < width / 4 && y > height * 2 / 3 && y < height * 5 / 6) c = colour(9);
      double ex = x - width * 0.25, ey = y - height * 0.5;
      // Half a diamond: ey < 0 keeps the part above mid-height.
      if (std::abs(ex) + std::abs(ey) * 1.2 < width * 0.14 && ey < 0) c = colour(11);
      p.Pixels[static_cast<size_t>(y) * width + x] = c;
    }
  }
  return p;
}

Picture NoisePicture(int width, int height, int colours, uint32_t seed) {
  Picture p{width, height, colours, std::vector<uint8_t>(static_cast<size_t>(width) * height),
            SmoothPalette(colours, false)};
  // The seed is this function's own copy, so equal arguments repeat the same picture.
  for (uint8_t& px : p.Pixels) px = static_cast<uint8_t>(NextRandom(seed) % static_cast<uint32_t>(colours));
  return p;
}
