// PNG snapshots: an image read back is the image written; files that are not such images fail.
#include <gtest/gtest.h>

#include "host/png_file.h"
#include "support/temp_dir.h"

namespace {

TEST(PngFile, AnImageReadBackIsTheImageWritten) {
  TempDir dir;
  ScreenImage image;
  image.Width = 5;
  image.Height = 3;
  for (int i = 0; i < 5 * 3 * 3; ++i) image.Rgb.push_back(uint8_t(i * 17));
  ASSERT_EQ(WritePng(dir.Path() + "/a.png", image), PngOk);
  ScreenImage back;
  ASSERT_EQ(ReadPng(dir.Path() + "/a.png", back), PngOk);
  EXPECT_EQ(back.Width, 5);
  EXPECT_EQ(back.Height, 3);
  EXPECT_EQ(back.Rgb, image.Rgb);
}

TEST(PngFile, WritingAndReadingFailCleanly) {
  TempDir dir;
  ScreenImage image;
  EXPECT_EQ(WritePng(dir.Path() + "/empty.png", image), PngFailed);   // nothing to show
  image.Width = 2;
  image.Height = 2;
  image.Rgb.assign(11, 0);                                           // one byte short
  EXPECT_EQ(WritePng(dir.Path() + "/short.png", image), PngFailed);
  image.Rgb.assign(12, 0);
  EXPECT_EQ(WritePng(dir.Path() + "/no/such/dir/a.png", image), PngFailed);
  ScreenImage back;
  EXPECT_EQ(ReadPng(dir.Path() + "/missing.png", back), PngFailed);
  dir.Write("text.png", "not a picture at all");
  EXPECT_EQ(ReadPng(dir.Path() + "/text.png", back), PngFailed);
  EXPECT_EQ(back.Width, 0);
}

}  // namespace
