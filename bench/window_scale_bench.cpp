// The window's sharp scaler against plain nearest-neighbour pixel repeats of the same screen to the
// same size (the cheapest scaling there is): 320x200 to 1280x960 (a 4:3 window), 1024x768 to
// 1440x1080 (full screen at 1080p) and 640x480 to 1280x960 (a whole scale), with the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/frontend/live/window_scale.h"
#include "median_rates.h"

namespace {

struct Size {
  const char* Label;
  int Width, Height, ScreenWidth, ScreenHeight;
};

const Size Sizes[] = {
    {"320x200 to 1280x960", 320, 200, 1280, 960},
    {"1024x768 to 1440x1080", 1024, 768, 1440, 1080},
    {"640x480 to 1280x960", 640, 480, 1280, 960},
};

ScreenImage Noise(int width, int height) {
  ScreenImage image;
  image.Width = width;
  image.Height = height;
  image.Rgb.resize(size_t(width) * height * 3);
  uint32_t x = 12345;
  for (uint8_t& byte : image.Rgb) byte = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  return image;
}

// The peer: each screen pixel the source pixel under its centre.
void Nearest(const ScreenImage& image, int width, int height, ScreenImage& out) {
  out.Width = width;
  out.Height = height;
  out.Rgb.resize(size_t(width) * height * 3);
  std::vector<int> columns(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) columns[size_t(x)] = x * image.Width / width;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &image.Rgb[size_t(y * image.Height / height) * image.Width * 3];
    uint8_t* target = &out.Rgb[size_t(y) * width * 3];
    for (int x = 0; x < width; ++x) std::memcpy(target + x * 3, row + columns[size_t(x)] * 3, 3);
  }
}

void Scale(benchmark::State& state, const Size& size, bool sharp) {
  const ScreenImage image = Noise(size.Width, size.Height);
  ScreenImage out;
  for (auto _ : state) {
    if (sharp) SharpScale(image, size.ScreenWidth, size.ScreenHeight, out);
    else Nearest(image, size.ScreenWidth, size.ScreenHeight, out);
    benchmark::DoNotOptimize(out.Rgb.data());
  }
  state.counters["MP/s"] =
      benchmark::Counter(size.ScreenWidth * size.ScreenHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

class RatioReporter : public MedianRates {
 public:
  void Summary() const {
    std::printf("\n%-24s %20s %10s\n", "screen", "nearest / sharp", "ratio");
    for (const Size& s : Sizes) {
      double nearest = 0, sharp = 0;
      if (!Rate(std::string("nearest/") + s.Label, nearest) || !Rate(std::string("sharp/") + s.Label, sharp)) continue;
      std::printf("%-24s %9.1f / %-9.1f %9.3fx\n", s.Label, nearest, sharp, nearest / sharp);
    }
    std::printf("(MP/s of the screen; ratio = sharp time / nearest time)\n");
  }
};

}   // namespace

int main(int argc, char** argv) {
  for (const Size& s : Sizes) {
    benchmark::RegisterBenchmark((std::string("nearest/") + s.Label).c_str(), Scale, s, false);
    benchmark::RegisterBenchmark((std::string("sharp/") + s.Label).c_str(), Scale, s, true);
  }
  return RunWithSummary<RatioReporter>(argc, argv);
}
