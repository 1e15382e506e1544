// The collection's build when the heap runs out: a block it cannot get ends the program with
// "out of memory\n" and exit code 1. This executable replaces malloc with one that fails blocks of
// one chosen size while armed; the sizes below are those of the build's blocks for the files
// written, and nothing else of a build asks for blocks of those sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/collection.h"
#include "files/file_list.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define VIEWER_OWN_MALLOC 0   // the sanitizer's allocator is not to be replaced
#else
#define VIEWER_OWN_MALLOC 1
extern "C" void* __libc_malloc(size_t size);
static size_t FailingSize = 0;   // 0: every allocation succeeds

extern "C" void* malloc(size_t size) {
  if (FailingSize != 0 && size == FailingSize) return nullptr;
  return __libc_malloc(size);
}
#endif

namespace {

TEST(CollectionOutOfMemory, ABlockTheBuildCannotGetEndsWithOutOfMemory) {
#if !VIEWER_OWN_MALLOC
  GTEST_SKIP() << "malloc cannot be replaced under the address sanitizer";
#else
  TempDir disk;
  std::vector<uint8_t> gif = MakeGif(4, 2, std::vector<uint8_t>(8, 1), 2);
  for (const char* name : {"ABCDEFG.GIF", "B1.GIF", "B2.GIF", "B3.GIF", "B4.GIF", "B5.GIF"})
    disk.Write(std::string("start/DIRX/") + name, gif);
  struct Case {
    const char* Block;
    size_t Size;
  };
  const Case cases[] = {
      {"the directory text DIRX", 5},
      {"the entry ABCDEFG", std::strlen("ABCDEFG") + 2 + sizeof(DosFileId)},
      {"the selection numbers of 6 files", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Block);
    HarnessOptions options;
    options.Config.StartDir = disk.Path() + "/start";
    HarnessResult run = RunBody(options, [&] {
      std::strcpy(FileList.DirList, "DIRX");
      FailingSize = c.Size;
      BuildCollection();
      FailingSize = 0;
      ADD_FAILURE() << "the build returned";
    });
    FailingSize = 0;
    EXPECT_EQ(1, run.ExitCode);
    EXPECT_EQ("out of memory\n", run.Stderr);
  }
  HarnessOptions options;
  options.Config.StartDir = disk.Path() + "/start";
  int16_t count = 0;
  RunBody(options, [&] {
    std::strcpy(FileList.DirList, "DIRX");
    BuildCollection();
    count = FileList.CollectionCount;
  });
  EXPECT_EQ(6, count) << "with the heap whole, the same build succeeds";
#endif
}

}   // namespace
