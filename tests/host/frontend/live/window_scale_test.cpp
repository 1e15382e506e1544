// The window's sharp scaler: whole factors repeat pixels exactly, the rest is blended only where
// two source pixels meet, and every source pixel gets the same share of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "host/frontend/live/window_scale.h"

namespace {

// A grey image of one pixel per column (or row) from a pattern of 0 and 255.
ScreenImage Stripes(int width, int height, bool rows) {
  ScreenImage image;
  image.Width = width;
  image.Height = height;
  image.Rgb.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) image.Rgb[(size_t(y) * width + x) * 3 + c] = ((rows ? y : x) % 2) ? 255 : 0;
  return image;
}

double Brightness(const ScreenImage& image, int x, int y) {
  return image.Rgb[(size_t(y) * image.Width + x) * 3] / 255.0;
}

// What the stripes check finds in a screen of one-row stripes: the largest distance of a white
// source row's share (the sum of brightness over the screen rows of one column) from the share
// every row should have, and the most blended screen rows between two source rows.
struct StripeFigures {
  double WorstShare = 0;
  int MostBlended = 0;
};

StripeFigures MeasureStripes(const ScreenImage& screen, int sourceRows) {
  StripeFigures figures;
  const double scale = double(screen.Height) / sourceRows;
  const int x = screen.Width / 2;
  // the white row r owns every screen row whose centre lies between the black rows around it
  for (int r = 1; r + 1 < sourceRows; r += 2) {
    double share = 0;
    for (int y = 0; y < screen.Height; ++y) {
      const double centre = (y + 0.5) / scale;
      if (centre >= r - 0.5 && centre < r + 1.5) share += Brightness(screen, x, y);
    }
    figures.WorstShare = std::max(figures.WorstShare, std::abs(share - scale));
  }
  int run = 0;
  for (int y = 0; y < screen.Height; ++y) {
    const double b = Brightness(screen, x, y);
    run = b > 0 && b < 1 ? run + 1 : 0;
    figures.MostBlended = std::max(figures.MostBlended, run);
  }
  return figures;
}

TEST(SharpScale, StripesAt4By3ShareTheScreenEvenlyWithAtMostTwoBlendedRows) {
  const ScreenImage stripes = Stripes(320, 200, true);
  ScreenImage screen;
  SharpScale(stripes, 1280, 960, screen);
  const StripeFigures sharp = MeasureStripes(screen, 200);
  std::printf("sharp: worst share off by %.3f rows, at most %d blended rows\n", sharp.WorstShare, sharp.MostBlended);
  EXPECT_LE(sharp.WorstShare, 0.3);
  EXPECT_LE(sharp.MostBlended, 2);
  // across, 320 to 1280 is a whole factor: every column repeated four times, nothing blended
  for (int y = 0; y < 960; y += 37)
    for (int x = 0; x < 1280; ++x) ASSERT_EQ(screen.Rgb[(size_t(y) * 1280 + x) * 3], screen.Rgb[size_t(y) * 1280 * 3]);
}

// The check itself tells the other two ways apart: repeating rows 4 or 5 times gives uneven shares,
// smoothing every row gives wide blends.
TEST(SharpScale, TheStripesCheckFailsPlainNearestNeighbourAndPlainSmoothing) {
  ScreenImage nearest, smooth;
  nearest.Width = smooth.Width = 4;
  nearest.Height = smooth.Height = 960;
  nearest.Rgb.resize(size_t(4) * 960 * 3);
  smooth.Rgb.resize(size_t(4) * 960 * 3);
  for (int y = 0; y < 960; ++y) {
    const int source = y * 200 / 960;
    const double centre = (y + 0.5) * 200.0 / 960 - 0.5;   // bilinear sampling position
    const int below = int(std::floor(centre));
    const double t = centre - below;
    auto white = [](int row) { return row >= 0 && row < 200 && row % 2 ? 255.0 : 0.0; };
    const uint8_t n = uint8_t(white(source)), s = uint8_t(std::lround(white(below) * (1 - t) + white(below + 1) * t));
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) {
        nearest.Rgb[(size_t(y) * 4 + x) * 3 + c] = n;
        smooth.Rgb[(size_t(y) * 4 + x) * 3 + c] = s;
      }
  }
  EXPECT_GT(MeasureStripes(nearest, 200).WorstShare, 0.3);
  EXPECT_GT(MeasureStripes(smooth, 200).MostBlended, 2);
}

// Each source pixel's share of its axis is the scale, within a blend's rounding, and no more
// than two screen pixels are blended where two source pixels meet.
TEST(SharpScale, EverySourcePixelGetsAnEvenShareOnEveryAxis) {
  const struct {
    int Source, Screen;
  } cases[] = {{200, 960}, {200, 1080}, {480, 1080}, {768, 1080}, {350, 1000}, {400, 1050}, {320, 1366}, {600, 768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Source << " to " << c.Screen);
    const std::vector<ScaleTap> taps = SharpScaleTaps(c.Source, c.Screen);
    std::vector<double> share(size_t(c.Source), 0);
    std::vector<int> blendsAtEdge(size_t(c.Source), 0);
    for (const ScaleTap& tap : taps) {
      ASSERT_GE(tap.First, 0);
      ASSERT_LT(tap.First, c.Source);
      ASSERT_GE(tap.Weight, 0);
      ASSERT_LT(tap.Weight, 256);
      share[size_t(tap.First)] += 1 - tap.Weight / 256.0;
      if (tap.Weight > 0) {
        share[size_t(tap.First) + 1] += tap.Weight / 256.0;
        ++blendsAtEdge[size_t(tap.First)];
      }
    }
    const double fair = double(c.Screen) / c.Source;
    for (int i = 1; i + 1 < c.Source; ++i) EXPECT_NEAR(share[size_t(i)], fair, 0.3) << "pixel " << i;
    for (int blends : blendsAtEdge) EXPECT_LE(blends, 2);
  }
}

TEST(SharpScale, AWholeScaleIsExactlyNearestNeighbour) {
  ScreenImage image;
  image.Width = 64;
  image.Height = 48;
  for (int i = 0; i < 64 * 48 * 3; ++i) image.Rgb.push_back(uint8_t(i * 37 % 251));
  for (int factor : {1, 2, 3}) {
    SCOPED_TRACE(factor);
    ScreenImage screen;
    SharpScale(image, 64 * factor, 48 * factor, screen);
    for (int y = 0; y < 48 * factor; ++y)
      for (int x = 0; x < 64 * factor; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(screen.Rgb[(size_t(y) * 64 * factor + x) * 3 + c],
                    image.Rgb[(size_t(y / factor) * 64 + x / factor) * 3 + c]);
  }
}

TEST(SharpScale, MadeSmallerItIsBilinearSoThinLinesStay) {
  const ScreenImage columns = Stripes(8, 1, false);   // 0 255 0 255 ...
  ScreenImage screen;
  SharpScale(columns, 4, 1, screen);
  for (int x = 0; x < 4; ++x) EXPECT_NEAR(screen.Rgb[size_t(x) * 3], 128, 1) << x;   // every pair halved
}

}   // namespace
