// The screen comparer and the PNG files it leaves behind on a difference.
#include "support/screen_compare.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/output/png/png_file.h"

// SCREEN_FAILURES_DIR/<suite>.<test>/, made on the first difference of the test; the files of
// each comparison of a test are numbered so that none overwrites another.
static std::string FailureFolder() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
  // The name of a parameterised test has slashes, which would ask for nested folders: A/B.C/0
  // becomes A_B.C_0.
  std::replace(name.begin(), name.end(), '/', '_');
  std::string folder = std::string(SCREEN_FAILURES_DIR) + "/" + name;
  // Parent first, as mkdir makes one level only. Its result is ignored: a folder that exists
  // already will do, and one that could not be made shows when the PNG files are written.
  mkdir(SCREEN_FAILURES_DIR, 0755);
  mkdir(folder.c_str(), 0755);
  return folder;
}

static std::string WriteBoth(const ScreenImage& actual, const ScreenImage& expected) {
  static int comparison = 0;   // numbers the files across the tests of one executable
  std::string folder = FailureFolder();
  char stem[32];
  // The first comparison gives 001-actual.png and 001-expected.png, one number for the pair.
  std::snprintf(stem, sizeof stem, "/%03d-", ++comparison);
  std::string actualPath = folder + stem + "actual.png", expectedPath = folder + stem + "expected.png";
  bool written = WritePng(actualPath, actual) == PngResult::Ok && WritePng(expectedPath, expected) == PngResult::Ok;
  if (!written) return "\n  (the screens could not be written to " + folder + ")";
  return "\n  actual:   " + actualPath + "\n  expected: " + expectedPath;
}

static std::string RgbAt(const ScreenImage& image, size_t pixel) {
  char text[32];
  std::snprintf(text, sizeof text, "(%u,%u,%u)", image.Rgb[pixel * 3], image.Rgb[pixel * 3 + 1],
                image.Rgb[pixel * 3 + 2]);
  return text;
}

// Sizes are compared before pixels, because an index means the same place only in screens of equal
// width, and the data lengths must match before one index reads both. The PNG files are written
// only on a failure, so equal screens leave nothing behind.
testing::AssertionResult SameScreen(const ScreenImage& actual, const ScreenImage& expected) {
  if (actual.Width != expected.Width || actual.Height != expected.Height)
    return testing::AssertionFailure() << "screen is " << actual.Width << "x" << actual.Height << ", expected "
                                       << expected.Width << "x" << expected.Height << WriteBoth(actual, expected);
  if (actual.Rgb.size() != expected.Rgb.size()) return testing::AssertionFailure() << "image data sizes differ";
  size_t first = 0, differing = 0;
  for (size_t pixel = 0; pixel * 3 < actual.Rgb.size(); ++pixel) {
    // A pixel counts once, however many of its three values differ.
    if (std::equal(&actual.Rgb[pixel * 3], &actual.Rgb[pixel * 3] + 3, &expected.Rgb[pixel * 3])) continue;
    if (differing++ == 0) first = pixel;
  }
  if (differing == 0) return testing::AssertionSuccess();
  // Pixels run row by row: at width 320, a first difference at pixel 645 is reported as x=5, y=2.
  const size_t width = size_t(actual.Width);
  return testing::AssertionFailure() << differing << " pixels differ; the first at x=" << first % width
                                     << " y=" << first / width << " is " << RgbAt(actual, first) << ", expected "
                                     << RgbAt(expected, first) << WriteBoth(actual, expected);
}
