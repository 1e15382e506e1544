// A file written in place of another: the new bytes under the name when the write went well, the
// old file and no temporary otherwise; a GIF under the name, one that another program may have
// put there meanwhile, is never replaced; a character device is written to and stays a device.
#include "host/options/outputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace {

bool WriteText(const std::string& path, const char* text) {
  return WriteReplacing(path, [&](std::FILE* file) { return std::fputs(text, file) >= 0; });
}

TEST(WriteReplacing, ReplacesItsOwnNameOnlyAndNeverAGif) {
  struct Case {
    const char* Name;
    const char* Old;   // null: no file under the name
    bool Replaced;
  };
  const Case cases[] = {
      {"no file yet", nullptr, true},
      {"an old snapshot", "an old snapshot", true},
      {"a GIF87a picture", "GIF87a....", false},
      {"a GIF89a picture", "GIF89a....", false},
      {"text that only mentions GIF", "gif89a, GI", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    dir.Write("keep.png", "another file");
    if (c.Old) dir.Write("0001.png", c.Old);
    auto before = dir.Listing();
    errno = 0;
    EXPECT_EQ(c.Replaced, WriteText(dir.Path() + "/0001.png", "new"));
    const int why = errno;
    auto after = dir.Listing();
    if (c.Replaced) {
      EXPECT_EQ("new", dir.Read("0001.png"));
      after.erase("0001.png");
      before.erase("0001.png");
    } else {
      EXPECT_EQ(EEXIST, why);
    }
    EXPECT_EQ(before, after) << "another file changed, or a temporary was left";
  }
}

TEST(WriteReplacing, ADeviceIsWrittenToAndStaysADevice) {
  EXPECT_TRUE(WriteText("/dev/null", "new"));
  struct stat info;
  ASSERT_EQ(0, stat("/dev/null", &info));
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

}   // namespace
