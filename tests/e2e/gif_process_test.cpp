// --gif when the disk fills up or memory is short, both executables as processes with the limit
// set in the child: the run says so in one line and ends with a sane status, and the file left is
// a whole GIF of the frames written before (or no file at all when no frame was whole).
#include <gif_lib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "e2e/viewer_process.h"
#include "support/gif_fixtures.h"

namespace {

class GifOutput : public ViewerBinaryTest {};

// Three pictures, each shown until the next key.
struct Pictures {
  TempDir Dir;
  Pictures() {
    Dir.Write("a.gif", MakeGif(PhotoPicture(640, 480, 256)));
    Dir.Write("b.gif", MakeGif(PlasmaPicture(640, 480, 256)));
    Dir.Write("c.gif", MakeGif(PhotoPicture(320, 200, 256)));
    Dir.Write("big.gif", MakeGif(PlasmaPicture(800, 600, 256)));
    Dir.Write("noise.gif", MakeGif(NoisePicture(640, 480, 256, 5)));
  }
};

ViewerResult RecordTo(const ViewerRun& base, const Pictures& pictures, const std::string& gif,
                      std::vector<std::string> args = {"a.gif", "b.gif", "c.gif"}, const std::string& size = "") {
  ViewerRun run = base;
  run.Headless = false;   // no trace or snapshots: only the GIF meets the limit
  run.WorkDir = pictures.Dir.Path();
  run.HostArgs = {"--headless", "--gif=" + gif, "--keys=@wait:500 Space @wait:500 Space @wait:500 Space"};
  if (!size.empty()) run.HostArgs.push_back("--gif-size=" + size);
  run.Args = std::move(args);
  return RunViewer(run);
}

// Where each frame of a GIF as --gif writes it ends (its trailer would go there): the blocks
// walked from the header on.
std::vector<size_t> FrameEnds(const std::string& bytes) {
  std::vector<size_t> ends;
  size_t at = 13;   // header and screen descriptor, no global table
  auto skipSubBlocks = [&] {
    while (at < bytes.size() && bytes[at] != 0) at += size_t(uint8_t(bytes[at])) + 1;
    ++at;
  };
  while (at < bytes.size()) {
    const uint8_t introducer = uint8_t(bytes[at]);
    if (introducer == 0x21) {
      at += 2;
      skipSubBlocks();
    } else if (introducer == 0x2C) {
      const uint8_t flags = uint8_t(bytes[at + 9]);
      at += 10 + ((flags & 0x80) ? 3 * (size_t(2) << (flags & 7)) : 0) + 1;
      skipSubBlocks();
      ends.push_back(at);
    } else {
      break;
    }
  }
  return ends;
}

int FramesGiflibReads(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return -1;
  const int count = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
  DGifCloseFile(gif, nullptr);
  return count;
}

TEST_P(GifOutput, ADiskThatFillsUpLeavesTheFramesWrittenBeforeAsAWholeGifOrNoFile) {
  Pictures pictures;
  TempDir out;
  const std::string gif = out.Path() + "/run.gif";
  const ViewerResult whole = RecordTo(NewRun(), pictures, gif);
  ASSERT_EQ(whole.ExitCode, 0) << whole.Stderr;
  const std::string all = ReadTextFile(gif);
  const std::vector<size_t> ends = FrameEnds(all);
  ASSERT_GE(ends.size(), 3u);
  ASSERT_EQ(ends.back() + 1, all.size()) << "the frames and the trailer, nothing else";
  ASSERT_EQ(FramesGiflibReads(gif), int(ends.size()));
  const std::string line = "viewer: --gif: cannot write " + gif + ": File too large\n";
  // room for: less than the first frame, a frame and a half, all but the trailer, all of it
  const long limits[] = {long(ends[0] / 2), long(ends[0] + (ends[1] - ends[0]) / 2), long(all.size() - 1),
                         long(all.size())};
  for (const long limit : limits) {
    SCOPED_TRACE("room for " + std::to_string(limit) + " bytes of " + std::to_string(all.size()));
    std::remove(gif.c_str());
    ViewerRun limited = NewRun();
    limited.FileSizeLimit = limit;
    const ViewerResult run = RecordTo(limited, pictures, gif);
    const size_t kept = size_t(std::count_if(ends.begin(), ends.end(), [&](size_t end) { return long(end) < limit; }));
    if (kept == ends.size()) {
      EXPECT_EQ(run.ExitCode, 0);
      EXPECT_EQ(run.Stderr, "");
      EXPECT_TRUE(ReadTextFile(gif) == all);
      continue;
    }
    EXPECT_EQ(run.ExitCode, 74);
    EXPECT_EQ(run.Stderr, line);
    if (kept == 0) {
      EXPECT_FALSE(FileExists(gif)) << "no frame was whole: no file";
      continue;
    }
    // every frame that fitted with its trailer, then the trailer
    EXPECT_TRUE(ReadTextFile(gif) == all.substr(0, ends[kept - 1]) + ";") << "kept " << kept << " frames";
    EXPECT_EQ(FramesGiflibReads(gif), int(kept));
  }
}

// A larger mode makes the file be written again at a larger size: a new file that replaces the
// old one once whole. When the new one does not fit, the old one stays as it was.
TEST_P(GifOutput, AFileWrittenAgainAtALargerSizeThatDoesNotFitLeavesTheOldOneWhole) {
  Pictures pictures;
  TempDir out;
  const std::string gif = out.Path() + "/run.gif";
  // noise: its frame is larger than the screen kept for it (every file meets the limit)
  const std::vector<std::string> args = {"noise.gif", "a.gif", "big.gif"};
  // the frame of noise.gif, the first written, at the size before and at the size after
  // (an output never replaces a GIF: each run is given the name free)
  ASSERT_EQ(RecordTo(NewRun(), pictures, gif, args, "640x480").ExitCode, 0);
  const std::string before = ReadTextFile(gif);
  std::remove(gif.c_str());
  ASSERT_EQ(RecordTo(NewRun(), pictures, gif, args, "800x600").ExitCode, 0);
  const size_t small = FrameEnds(before).at(0), large = FrameEnds(ReadTextFile(gif)).at(0);
  ASSERT_GT(large, small + 2);
  std::remove(gif.c_str());
  ASSERT_EQ(RecordTo(NewRun(), pictures, gif, args).ExitCode, 0);
  ASSERT_EQ(FramesGiflibReads(gif), int(FrameEnds(ReadTextFile(gif)).size()));
  std::remove(gif.c_str());
  ViewerRun limited = NewRun();
  limited.FileSizeLimit = long(small + 1 + (large - small) / 2);   // the first frame fits only small
  const ViewerResult run = RecordTo(limited, pictures, gif, args);
  EXPECT_EQ(run.ExitCode, 74);
  EXPECT_EQ(run.Stderr, "viewer: --gif: cannot write " + gif + ": File too large\n");
  EXPECT_TRUE(ReadTextFile(gif) == before.substr(0, small) + ";") << "the file as it was before it grew";
  const std::map<std::string, std::string> left = out.Listing();
  EXPECT_EQ(left.size(), 1u) << "no temporary file is left";
}

TEST_P(GifOutput, ShortOfMemoryTheRunRecordsWithFewerThreadsOrSaysSoInOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address space limit";
#endif
  Pictures pictures;
  TempDir out;
  const std::string gif = out.Path() + "/run.gif";
  const ViewerResult whole = RecordTo(NewRun(), pictures, gif);
  ASSERT_EQ(whole.ExitCode, 0) << whole.Stderr;
  const std::string all = ReadTextFile(gif);
  const std::vector<size_t> ends = FrameEnds(all);
  for (const long kib : {1000000L, 500000L, 200000L, 60000L, 20000L, 14000L, 12000L}) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    std::remove(gif.c_str());
    ViewerRun limited = NewRun();
    limited.AddressSpaceLimit = kib * 1024;
    const ViewerResult run = RecordTo(limited, pictures, gif);
    if (run.ExitCode == 0) {
      EXPECT_EQ(run.Stderr, "");
      EXPECT_TRUE(ReadTextFile(gif) == all) << "the same frames as without the limit";
      continue;
    }
    EXPECT_EQ(run.ExitCode, 74) << run.Stderr;
    EXPECT_EQ(run.Stderr, "viewer: --gif: cannot write " + gif + ": Cannot allocate memory\n");
    const std::string left = ReadTextFile(gif);
    if (!FileExists(gif)) continue;
    const size_t kept = size_t(std::find(ends.begin(), ends.end(), left.size() - 1) - ends.begin());
    ASSERT_LT(kept, ends.size()) << "the file ends at a frame's end";
    EXPECT_TRUE(left == all.substr(0, ends[kept]) + ";");
    EXPECT_EQ(FramesGiflibReads(gif), int(kept + 1));
  }
}

INSTANTIATE_FOR_BOTH_VIEWERS(GifOutput);

}   // namespace
