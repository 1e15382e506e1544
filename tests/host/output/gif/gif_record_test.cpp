// --gif: the whole run as an animated GIF. giflib reads every file; the frames, laid over each
// other, are the screens the run's snapshots show, scaled to the file's size; the delays add up to
// the run's virtual time; the same run gives the same bytes; the file is whole after every frame.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <sched.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/entry/host_main.h"
#include "host/output/gif/gif_frame_pool.h"
#include "host/output/gif/gif_record.h"
#include "host/output/gif/gif_writer.h"
#include "host/output/png/png_file.h"
#include "pc/clock.h"
#include "pc/memory.h"
#include "shell/startup.h"
#include "support/folder_listing.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/host_run.h"
#include "support/one_cpu.h"
#include "support/screen_compare.h"
#include "support/temp_dir.h"

namespace {

// ReadGif pushes to Frames and DelaysCs together, so one index names the same frame in both. When
// giflib cannot open or read the file, Error holds its code and the rest keeps these defaults, so
// a test has to check Error before it trusts a size or a count.
struct DecodedGif {
  int Error = D_GIF_SUCCEEDED;
  int Width = 0, Height = 0;
  bool LoopsForever = false;
  std::vector<ScreenImage> Frames;   // each frame laid over the ones before it
  std::vector<int> DelaysCs;
  int DelaySum() const {
    int sum = 0;
    for (int d : DelaysCs) sum += d;
    return sum;
  }
};

// The loop extension comes from giflib as two neighbouring blocks: the 11-byte application name,
// then three data bytes whose last two are the repeat count, low byte first. A count of 0 means
// repeat without end, so a file that loops a fixed number of times gives false here.
bool IsLoopBlock(const SavedImage& image) {
  // Stopping one short of the count keeps the look at block i + 1 inside the array, even when the
  // name is in the last block.
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& e = image.ExtensionBlocks[i];
    if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 && std::memcmp(e.Bytes, "NETSCAPE2.0", 11) == 0)
      return image.ExtensionBlocks[i + 1].ByteCount == 3 && image.ExtensionBlocks[i + 1].Bytes[1] == 0 &&
             image.ExtensionBlocks[i + 1].Bytes[2] == 0;
  }
  return false;
}

// Lays one decoded image over the canvas with its own colour table.
void LayOver(const GifFileType* gif, const SavedImage& image, ScreenImage& canvas) {
  const GifImageDesc& d = image.ImageDesc;
  // A frame's own colour table wins over the file's global one, as the GIF format has it.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
      // The canvas is rows of three-byte pixels, and the frame may cover just a part of it. With a
      // canvas 640 wide and a frame at Left 10, Top 2, the frame's first pixel lands at byte (2 *
      // 640 + 10) * 3 = 3870.
      uint8_t* to = &canvas.Rgb[(size_t(d.Top + y) * size_t(canvas.Width) + size_t(d.Left + x)) * 3];
      to[0] = c.Red;
      to[1] = c.Green;
      to[2] = c.Blue;
    }
}

// Reads the whole file, then lays the images one after another on a single running canvas and
// stores a copy after each. Frames[i] is therefore the full screen a player shows at that point,
// even if image i holds only the rectangle that changed.
DecodedGif ReadGif(const std::string& path) {
  DecodedGif result;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &result.Error);
  if (!gif) return result;
  if (DGifSlurp(gif) != GIF_OK) {
    // Copied out first, because closing the file frees the structure that holds the code.
    result.Error = gif->Error;
    DGifCloseFile(gif, nullptr);
    return result;
  }
  result.Width = gif->SWidth;
  result.Height = gif->SHeight;
  ScreenImage canvas{gif->SWidth, gif->SHeight, std::vector<uint8_t>(size_t(gif->SWidth) * gif->SHeight * 3)};
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control;
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i << " has no delay";
    // Laying each image over the last is right only if the player leaves the earlier one in place;
    // another disposal mode would make the canvas here differ from what is shown.
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "frame " << i;
    // giflib keeps the extensions found ahead of an image with that image, so a loop block at the
    // head of the file turns up on image 0.
    if (i == 0) result.LoopsForever = IsLoopBlock(image);
    LayOver(gif, image, canvas);
    result.Frames.push_back(canvas);
    result.DelaysCs.push_back(control.DelayTime);
  }
  DGifCloseFile(gif, nullptr);
  return result;
}

// Nearest neighbour on both axes, as the frames are made.
ScreenImage Scaled(const ScreenImage& image, int width, int height) {
  ScreenImage out{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Multiplying before dividing keeps the fraction until the end, and the row is rounded down
      // before it is multiplied by the width. From 320 x 200 to 640 x 480, the last row 479 reads
      // row 479 * 200 / 480 = 199 and the last column 639 reads column 319, both still inside the
      // source.
      const size_t from =
          (size_t(y) * image.Height / height * size_t(image.Width) + size_t(x) * image.Width / width) * 3;
      std::memcpy(&out.Rgb[(size_t(y) * width + size_t(x)) * 3], &image.Rgb[from], 3);
    }
  return out;
}

// The snapshots 0001.png ... and final.png in order, a screen that repeats the one before it
// left out (it is the same frame), each scaled to width x height.
std::vector<ScreenImage> SnapshotScreens(const std::string& folder, int width, int height) {
  std::vector<ScreenImage> screens;
  // The first number without a file ends the count, and final.png is read in that same pass. With
  // 0001.png and 0002.png present, pass 3 finds no 0003.png, takes final.png as the last screen
  // and stops; without a final.png it stops with the two it has.
  for (int n = 1;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%04d.png", n);
    ScreenImage image;
    const bool numbered = ReadPng(folder + name, image) == PngResult::Ok;
    if (!numbered && ReadPng(folder + "/final.png", image) != PngResult::Ok) break;
    ScreenImage scaled = Scaled(image, width, height);
    // Compared after scaling, so two screens that differ only in pixels the scaling drops count as
    // one. Only neighbours are compared: a screen that comes back later is listed again.
    if (screens.empty() || screens.back().Rgb != scaled.Rgb) screens.push_back(scaled);
    if (!numbered) break;
  }
  return screens;
}

// A folder with pictures of three sizes: the picker's text screen fits 640 x 480, the last picture
// does not, so the file grows to 800 x 600 in the middle of the run.
struct PictureFolder {
  TempDir Dir;
  PictureFolder() {
    Dir.Write("a.gif", MakeGif(PhotoPicture(320, 200, 256)));
    Dir.Write("b.gif", MakeGif(DrawingPicture(640, 480, 16)));
    Dir.Write("c.gif", MakeGif(PlasmaPicture(800, 600, 256)));
  }
};

// Runs the viewer headless on the folder with --gif and --snapshots; the file and snapshots
// go into out.
struct GifRun {
  int Code = -1;
  std::string Errors;
  uint64_t VirtualMs = 0;
  // Gif and Snapshots are paths, not contents: the GIF file and the folder of the PNG files.
  std::string Gif;
  std::string Snapshots;
};

// The host's options go before the program's arguments, with extra between the two. The exit
// status and the error text are only stored, so each test has to check those it cares about.
GifRun RecordRun(const std::string& folder, const std::string& out, std::vector<std::string> extra,
                 std::vector<std::string> programArgs, const std::string& keys) {
  GifRun run;
  run.Gif = out + "/run.gif";
  run.Snapshots = out + "/shots";
  std::vector<std::string> args = {"--headless", "--gif=" + run.Gif, "--snapshots=" + run.Snapshots, "--keys=" + keys};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), programArgs.begin(), programArgs.end());
  run.Code = RunHostIn(folder, args, run.Errors);
  // Read straight after the run, before another one can move the clock; ExpectDelaysAddUpTo takes
  // it as the length of the whole run.
  run.VirtualMs = ClockNowMs();
  return run;
}

// The size check has to be fatal, or the loop could index past the shorter list. It leaves only
// this helper, so the calling test goes on to its next check.
void ExpectFramesAreTheScreens(const DecodedGif& gif, const std::vector<ScreenImage>& screens) {
  ASSERT_EQ(gif.Frames.size(), screens.size());
  for (size_t i = 0; i < screens.size(); ++i) EXPECT_TRUE(SameScreen(gif.Frames[i], screens[i])) << "frame " << i;
}

// Delays are whole hundredths of a second, so each frame is allowed to be off by 10 ms. Five
// frames that add up to 499 cs stand for 4990 ms and pass against any run from 4940 to 5040 ms.
void ExpectDelaysAddUpTo(const DecodedGif& gif, uint64_t virtualMs) {
  const double sum = gif.DelaySum() * 10.0;
  EXPECT_LE(std::abs(sum - double(virtualMs)), 10.0 * double(gif.DelaysCs.size()))
      << "delays " << gif.DelaySum() << " cs, the run " << virtualMs << " ms";
  // The floor of 20 ms also holds for a screen shown for less, such as the one waited at for 15
  // ms; what it adds has to fit in the allowance above.
  for (int d : gif.DelaysCs) EXPECT_GE(d, 2);
}

// One run writes both the GIF and the PNG snapshots, so the snapshots serve as the expected frames
// and no picture has to be stored with the test.
TEST(GifRecording, KeyScriptRunsGiveOneFramePerScreenTimedByTheVirtualClock) {
  PictureFolder pictures;
  struct Case {
    const char* What;
    std::vector<std::string> Extra;
    std::vector<std::string> Args;
    const char* Keys;
    int Width, Height;
  };
  // The last two values are the size the file must end at. Without --gif-size it is 640 x 480
  // unless a larger mode comes, so the third case, which shows only a.gif and b.gif, stays there,
  // while the first reaches the 800 x 600 of c.gif.
  const Case cases[] = {
      {"the picker's text screens, then the pictures picked; the size grows to 800 x 600",
       {},
       {},
       "@wait:800 Down @wait:600 Space @wait:900 Space @wait:700 Up @wait:500 Enter @wait:1200 Space @wait:1500 Space "
       "@wait:1000 Break",
       800,
       600},
      {"pictures named on the command line at a given size",
       {"--gif-size=320x240"},
       {"a.gif", "b.gif"},
       "@wait:2000 Space @wait:1300 Space @wait:100 Break",
       320,
       240},
      {"a screen the program waited at for 15 ms is a frame of its own",
       {},
       {"a.gif", "b.gif"},
       "@wait:2000 Space @wait:15 Space @wait:900 Break",
       640,
       480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir out;
    const GifRun run = RecordRun(pictures.Dir.Path(), out.Path(), c.Extra, c.Args, c.Keys);
    EXPECT_EQ(run.Errors, "");
    const DecodedGif gif = ReadGif(run.Gif);
    ASSERT_EQ(gif.Error, D_GIF_SUCCEEDED) << GifErrorString(gif.Error);
    EXPECT_EQ(gif.Width, c.Width);
    EXPECT_EQ(gif.Height, c.Height);
    EXPECT_TRUE(gif.LoopsForever);
    // Scaled to the size the file ended at, since after it grows its earlier frames have to be at
    // the larger size as well.
    const std::vector<ScreenImage> screens = SnapshotScreens(run.Snapshots, gif.Width, gif.Height);
    ExpectFramesAreTheScreens(gif, screens);
    ExpectDelaysAddUpTo(gif, run.VirtualMs);
  }
}

TEST(GifRecording, TheSameRunGivesTheSameBytesOnAnyNumberOfCpusAndTouchesNothingElse) {
  PictureFolder pictures;
  TempDir out;
  // Neighbours with nearly the same name: a recorder that ignored case, or set an old file aside
  // as .old, would change one of them and show up in the listing compared at the end.
  out.Write("RUN.GIF", std::string("another file whose name differs only in case"));
  out.Write("run.gif.old", std::string("kept"));
  const std::map<std::string, std::string> before = FolderListing(out.Path());
  const char* keys = "@wait:500 Space @wait:500 Space Enter @wait:3000 Space @wait:200 Break";
  const GifRun first = RecordRun(pictures.Dir.Path(), out.Path(), {}, {}, keys);
  const std::string bytes = out.Read("run.gif");
  // The snapshots go into the same folder, so they have to be gone before the final listing is
  // compared with the one taken at the start.
  std::filesystem::remove_all(first.Snapshots);
  const GifRun second = RecordRun(pictures.Dir.Path(), out.Path(), {}, {}, keys);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(out.Read("run.gif"), bytes);
  std::filesystem::remove_all(second.Snapshots);
  // on one CPU the frames are encoded on the run's own thread, to the same bytes
  cpu_set_t all;
  ASSERT_TRUE(PinToOneCpu(all));
  const GifRun third = RecordRun(pictures.Dir.Path(), out.Path(), {}, {}, keys);
  // The CPU mask belongs to the thread, not to the test; left pinned, the tests that follow in
  // this process would run on one CPU too.
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(out.Read("run.gif"), bytes) << "one CPU of " << CPU_COUNT(&all);
  std::filesystem::remove_all(third.Snapshots);
  std::map<std::string, std::string> after = FolderListing(out.Path());
  // Erasing by name checks that the GIF is there and takes it out of the listing, so what remains
  // must equal the folder as it was before.
  EXPECT_EQ(after.erase("run.gif"), 1u);
  EXPECT_EQ(after, before);
}

TEST(GifRecording, AFileThatGrewWithTheModesHasTheBytesOfOneMadeAtItsLastSizeFromTheStart) {
  PictureFolder pictures;
  struct Case {
    const char* What;
    std::vector<std::string> Args;
    const char* Keys;
  };
  const Case cases[] = {
      {"the picker's text screens, then the pictures picked",
       {},
       "@wait:800 Down @wait:600 Space @wait:900 Space @wait:700 Up @wait:500 Enter @wait:1200 Space @wait:1500 Space "
       "Break"},
      {"pictures named, the largest in the middle",
       {"a.gif", "c.gif", "b.gif"},
       "@wait:900 Space @wait:20 Space Space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir out;
    RecordRun(pictures.Dir.Path(), out.Path(), {}, c.Args, c.Keys);
    const std::string grown = out.Read("run.gif");
    std::filesystem::remove_all(out.Path() + "/shots");
    // Makes sure the case exercises growth: had c.gif never been reached, the width would still be
    // 640.
    ASSERT_EQ(ReadGif(out.Path() + "/run.gif").Width, 800) << "the file grew to the largest picture's mode";
    RecordRun(pictures.Dir.Path(), out.Path(), {"--gif-size=800x600"}, c.Args, c.Keys);
    EXPECT_TRUE(out.Read("run.gif") == grown);
  }
}

TEST(GifRecording, AFileNamedThroughALinkGrowsInTheFileTheLinkLeadsTo) {
  PictureFolder pictures;
  TempDir out;
  const std::vector<std::string> args = {"--headless", "--keys=@wait:500 Space @wait:500 Space", "a.gif", "b.gif",
                                         "c.gif"};
  auto record = [&](const std::string& gif, int status = 0) {
    std::vector<std::string> all = args;
    // Put right after --headless, so that the option stands ahead of the picture names.
    all.insert(all.begin() + 1, "--gif=" + gif);
    std::string errors;
    EXPECT_EQ(RunHostIn(pictures.Dir.Path(), all, errors), status);
    if (status == 0) {
      EXPECT_EQ(errors, "");
    }
  };
  record(out.Path() + "/plain.gif");
  const std::string plain = out.Read("plain.gif");
  ASSERT_EQ(ReadGif(out.Path() + "/plain.gif").Width, 800) << "the file grew";
  // The target does not exist yet, so the link dangles and the recording has to create the file
  // behind it.
  std::filesystem::create_symlink(out.Path() + "/target.gif", out.Path() + "/link.gif");
  record(out.Path() + "/link.gif");
  EXPECT_TRUE(std::filesystem::is_symlink(out.Path() + "/link.gif")) << "the link stays a link";
  EXPECT_TRUE(out.Read("target.gif") == plain);
  // A second name for the same file shows whether it was replaced: a rename over plain.gif would
  // leave this name on the old file and bring the link count down to 1.
  std::filesystem::create_hard_link(out.Path() + "/plain.gif", out.Path() + "/second name.gif");
  std::filesystem::create_symlink(out.Path() + "/plain.gif", out.Path() + "/to plain.gif");
  record(out.Path() + "/to plain.gif", 64);   // a GIF already, through a link: never replaced
  EXPECT_TRUE(out.Read("second name.gif") == plain) << "both names still name the file written";
  EXPECT_EQ(std::filesystem::hard_link_count(out.Path() + "/plain.gif"), 2u);
  // Catches a work file left behind under the GIF's name with more added to it; plain.gif itself
  // has nothing after .gif and passes.
  for (const auto& [name, sum] : out.Listing()) EXPECT_EQ(name.find(".gif."), std::string::npos) << name;
}

// The screen of one picture: the snapshot of a run that shows it alone and waits for a key.
ScreenImage PictureScreen(const std::string& folder, const std::string& picture, int width, int height) {
  TempDir out;
  std::string errors;
  RunHostIn(folder, {"--headless", "--snapshots=" + out.Path(), picture}, errors);
  ScreenImage image;
  EXPECT_EQ(ReadPng(out.Path() + "/0001.png", image), PngResult::Ok);
  return Scaled(image, width, height);
}

TEST(GifRecording, ASlideShowGivesAFrameForEachPictureForItsDelay) {
  PictureFolder pictures;
  const std::string& folder = pictures.Dir.Path();
  struct Case {
    const char* What;
    const char* Keys;
    std::vector<std::string> Args;
    size_t Pictures;   // frames of pictures before the end
  };
  // The delay of 300 is in hundredths, 3 s a picture. Break at 4.5 s therefore falls while the
  // second picture is up, and c.gif never gets its turn, which is why both cases expect two
  // pictures.
  const Case cases[] = {
      {"the show to its end, the last picture left on the screen", "", {"-k", "-w300", "-e", "a.gif", "b.gif"}, 2},
      {"a show ended by Break after 4.5 s", "@wait:4500 Break", {"-k", "-w300", "a.gif", "b.gif", "c.gif"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir out;
    const GifRun run = RecordRun(folder, out.Path(), {"--gif-size=640x480"}, c.Args, c.Keys);
    const DecodedGif gif = ReadGif(run.Gif);
    ASSERT_EQ(gif.Error, D_GIF_SUCCEEDED) << GifErrorString(gif.Error);
    // The expected screens come from separate runs that show one picture each, so a slide show
    // that drew a picture wrongly could not pass by agreeing with its own snapshots.
    std::vector<ScreenImage> screens = {PictureScreen(folder, "a.gif", 640, 480),
                                        PictureScreen(folder, "b.gif", 640, 480)};
    ScreenImage last;
    ASSERT_EQ(ReadPng(run.Snapshots + "/final.png", last), PngResult::Ok);
    // How the run ends decides whether there is one more frame: if the last screen is still b.gif,
    // it is already in the list and must not be counted twice.
    if (Scaled(last, 640, 480).Rgb != screens.back().Rgb) screens.push_back(Scaled(last, 640, 480));
    ExpectFramesAreTheScreens(gif, screens);
    ExpectDelaysAddUpTo(gif, run.VirtualMs);
    ASSERT_GE(gif.DelaysCs.size(), c.Pictures);
    // the first picture stays for the show's delay and the pre-load of the next, which is work on
    // the virtual clock
    EXPECT_GE(gif.DelaysCs[0], 300);
    // The upper bound leaves 100 ms for the pre-load.
    EXPECT_LE(gif.DelaysCs[0], 310);
  }
}

TEST(GifRecording, EveryScreenTheProgramWaitedAtIsAFrameOfAtLeastTwoHundredths) {
  PictureFolder pictures;
  const std::string& folder = pictures.Dir.Path();
  // Scaled to 800 x 600 because c.gif makes the file grow to that size, which enlarges the frames
  // of the two smaller pictures as well.
  const std::vector<ScreenImage> expected = {PictureScreen(folder, "a.gif", 800, 600),
                                             PictureScreen(folder, "b.gif", 800, 600),
                                             PictureScreen(folder, "c.gif", 800, 600)};
  for (const char* keys : {"Space Space Space", "@wait:5 Space @wait:5 Space Space"}) {
    SCOPED_TRACE(keys);
    TempDir out;
    const GifRun run = RecordRun(folder, out.Path(), {}, {"a.gif", "b.gif", "c.gif"}, keys);
    EXPECT_EQ(run.Errors, "");
    const DecodedGif gif = ReadGif(run.Gif);
    ASSERT_EQ(gif.Error, D_GIF_SUCCEEDED) << GifErrorString(gif.Error);
    ASSERT_EQ(gif.Width, 800);
    // each picture, in order, among the frames (a cleared screen may come between them)
    size_t next = 0;
    // Walks the frames once and moves to the next picture only on a match, so extra frames are
    // passed over but order counts. If b.gif had no frame, next would stay at 1 to the end and the
    // check after the loop would fail.
    for (size_t i = 0; i < gif.Frames.size() && next < expected.size(); ++i) {
      if (!SameScreen(gif.Frames[i], expected[next])) continue;
      EXPECT_GE(gif.DelaysCs[i], 2) << "picture " << next;
      ++next;
    }
    EXPECT_EQ(next, expected.size()) << "pictures seen in the frames, of " << gif.Frames.size() << " frames";
    for (int d : gif.DelaysCs) EXPECT_GE(d, 2);
  }
}

// A character written into the text screen through the PC's memory, as the program writes.
void PutCharacter(int at, char c) { FarWrite8(0xB800, uint16_t(at * 2), uint8_t(c)); }

TEST(GifRecording, TheFileIsAWholeGifAfterEveryFrame) {
  TempDir out;
  const std::string path = out.Path() + "/frames.gif";
  HarnessOptions options;
  RunBody(options, [&] {
    ASSERT_EQ(GifRecordStart(path, 0, 0), GifRecordResult::Ok);
    // A frame can be written only when the next screen replaces it, because its delay is the time
    // between the two. After look 3 the screens of looks 0, 1 and 2 are in the file and the fourth
    // is still on show, so the count equals look.
    for (int look = 0; look < 6; ++look) {
      // A new letter in the next cell makes every screen differ from the one before. Cells are two
      // bytes apart in text memory, the character first and then its colour, so only the character
      // is changed.
      PutCharacter(look, char('A' + look));
      GifRecordLook(true);
      ClockAdvance(100);
      if (look == 0) continue;   // nothing written yet: the first screen's length is not known
      GifFramePoolDrain();       // the frames in flight written
      const DecodedGif gif = ReadGif(path);
      ASSERT_EQ(gif.Error, D_GIF_SUCCEEDED) << "after look " << look << ": " << GifErrorString(gif.Error);
      EXPECT_EQ(int(gif.Frames.size()), look) << "every screen but the one on show";
    }
  });
  // Read again after the body has ended, when the sixth screen has its length too: 100 ms for each
  // look, or 10 hundredths.
  const DecodedGif gif = ReadGif(path);
  ASSERT_EQ(gif.Error, D_GIF_SUCCEEDED);
  EXPECT_EQ(gif.Frames.size(), 6u) << "the end writes the screen on show";
  EXPECT_EQ(gif.DelaysCs, std::vector<int>({10, 10, 10, 10, 10, 10}));
  GifRecorderReset();
}

TEST(GifRecording, AScreenLongerThanAFrameCanLastGoesOnInFramesThatChangeNothing) {
  TempDir out;
  const std::string path = out.Path() + "/long.gif";
  HarnessOptions options;
  RunBody(options, [&] {
    ASSERT_EQ(GifRecordStart(path, 0, 0), GifRecordResult::Ok);
    PutCharacter(0, 'A');
    GifRecordLook(true);
    ClockAdvance(1400000);   // 140 000 hundredths: more than two frames' longest delay
    PutCharacter(0, 'B');
    GifRecordLook(true);
    ClockAdvance(500);
  });
  const DecodedGif gif = ReadGif(path);
  ASSERT_EQ(gif.Error, D_GIF_SUCCEEDED);
  // A GIF delay is a 16-bit number, 65535 hundredths at most. The 140 000 hundredths of A split
  // into 65535 + 65535 + 8930, and the 500 ms of B give the 50.
  EXPECT_EQ(gif.DelaysCs, std::vector<int>({65535, 65535, 8930, 50}));
  ASSERT_EQ(gif.Frames.size(), 4u);
  EXPECT_TRUE(SameScreen(gif.Frames[1], gif.Frames[0]));
  EXPECT_TRUE(SameScreen(gif.Frames[2], gif.Frames[0]));
  EXPECT_NE(gif.Frames[3].Rgb, gif.Frames[0].Rgb);
  GifRecorderReset();
}

TEST(GifRecording, AFileThatCannotBeMadeIsAUsageErrorInOneLine) {
  PictureFolder pictures;
  // Listed before the run, to show at the end that the refused recording left nothing in the
  // folder, not even a part of the missing path.
  const std::map<std::string, std::string> before = FolderListing(pictures.Dir.Path());
  std::string errors;
  const int code =
      RunHostIn(pictures.Dir.Path(), {"--headless", "--gif=no/such/folder/run.gif", "-r", "a.gif"}, errors);
  EXPECT_EQ(code, 64);
  EXPECT_EQ(errors, "viewer: --gif: cannot write no/such/folder/run.gif: No such file or directory\n");
  EXPECT_EQ(FolderListing(pictures.Dir.Path()), before);
}

TEST(GifRecording, AWriteThatFailsInTheRunIsOneLineAndTheRunGoesOn) {
  // On Linux /dev/full can be opened, but every write to it fails with "no space left". The
  // recording therefore starts normally and fails only once the run is under way, unlike the
  // missing folder in the test before.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to fail the writes";
  PictureFolder pictures;
  TempDir out;
  std::string errors;
  const std::string trace = out.Path() + "/trace.txt";
  const int code = RunHostIn(pictures.Dir.Path(),
                             {"--headless", "--gif=/dev/full", "--trace=" + trace,
                              "--keys=@wait:500 Space @wait:500 Space @wait:500 Esc", "a.gif", "b.gif"},
                             errors);
  // Comparing the whole text also shows that the failure is reported once, though later screens
  // come after it.
  EXPECT_EQ(errors, "viewer: --gif: cannot write /dev/full: No space left on device\n");
  EXPECT_EQ(code, 74) << "the run went on to its end, with the status of an output that failed";
  const std::string lines = out.Read("trace.txt");
  // Esc is the last key of the script, a second and a half in, so finding it in the trace shows
  // that the run got past the failure.
  EXPECT_NE(lines.find("key Esc"), std::string::npos) << "every key after the failure reached the program";
}

TEST(GifSize, SixFortyByFourEightyUnlessAModeIsLargerThenTheSmallest43SizeThatHoldsIt) {
  struct Case {
    int Width, Height, GifWidth, GifHeight;
  };
  // Sizes above 640 x 480 are 4k x 3k for the smallest whole k that covers the mode. For 642 x 100
  // the width needs k = 161 (160 gives only 640), hence 644 x 483; for 1056 x 400 it needs k =
  // 264, hence 1056 x 792. Modes that fit in 640 x 480 keep that size, however small they are.
  const Case cases[] = {{640, 480, 640, 480}, {320, 200, 640, 480},   {640, 400, 640, 480},   {640, 350, 640, 480},
                        {800, 600, 800, 600}, {1024, 768, 1024, 768}, {1056, 400, 1056, 792}, {1056, 352, 1056, 792},
                        {720, 400, 720, 540}, {642, 100, 644, 483}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    int width = 0, height = 0;
    GifSizeFor(c.Width, c.Height, width, height);
    EXPECT_EQ(width, c.GifWidth);
    EXPECT_EQ(height, c.GifHeight);
  }
}

}   // namespace
