// What a run may do to the disk, through both executables: Ctrl-D y removes the file whose picture
// is on the screen or whose name is under the picker's cursor and nothing else, a delete that
// fails changes nothing, and no output of a run (trace, key recording, snapshots) ever replaces a
// file the run reads. Every case compares the whole disk before and after.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/viewer_process.h"
#include "support/gif_fixtures.h"
#include "support/snapshot_fixtures.h"
#include "support/trace_lines.h"

namespace {

class FileSafety : public ViewerBinaryTest {};

// A small picture of its own colours, so every file's bytes differ.
std::vector<uint8_t> Picture(int seed) {
  std::vector<uint8_t> pixels(16 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i / 4 + size_t(seed)) % 4);
  return MakeGif(16, 8, pixels, 4);
}

using Listing = std::map<std::string, std::string>;

Listing Without(Listing listing, const std::vector<std::string>& gone) {
  for (const std::string& name : gone) EXPECT_EQ(1u, listing.erase(name)) << name << " was not there";
  return listing;
}

// Each case: the files on the disk, where the run starts, its arguments and keys, and the files
// that must be gone afterwards; every other file stays byte for byte.
struct DeleteCase {
  const char* Name;
  std::vector<std::string> Files;   // a name ending in "!" is written as text, not a picture
  std::string WorkDir;
  std::vector<std::string> Args;
  std::string Keys;
  std::vector<std::string> Gone;
};

TEST_P(FileSafety, CtrlDRemovesOnlyTheFileOnTheScreenOrUnderTheCursor) {
  const DeleteCase cases[] = {
      {"folders that differ only in case; the picker started in pics",
       {"pics/one.gif", "PICS/one.gif"},
       "pics",
       {},
       "Ctrl-D y Esc",
       {"pics/one.gif"}},
      {"a picture without extension beside NAME.gif: Enter shows the bare name's",
       {"pic.gif", "pic"},
       "",
       {},
       "Enter Ctrl-D y Esc Esc",
       {"pic"}},
      {"the same picture twice, NAME.gif.gif beside it, deleted twice",
       {"pic.gif", "pic.gif.gif"},
       "",
       {"pic.gif", "pic.gif"},
       "Ctrl-D y Ctrl-D y Esc",
       {"pic.gif"}},
      {"the next file is not a GIF: the picture on the screen is deleted",
       {"pic.gif", "notgif.gif!"},
       "",
       {"pic.gif", "notgif.gif"},
       "Ctrl-D y Esc",
       {"pic.gif"}},
      {"two names that differ only in case, the second under the cursor",
       {"X.GIF", "x.gif"},
       "",
       {},
       "Down Ctrl-D y Esc",
       {"x.gif"}},
      {"a long name under its alias",
       {"holiday picture.gif", "holiday pictures.gif"},
       "",
       {},
       "Ctrl-D y Esc",
       {"holiday picture.gif"}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir disk;
    int seed = 0;
    for (std::string file : c.Files) {
      if (file.back() == '!') disk.Write(file.substr(0, file.size() - 1), "not a picture");
      else disk.Write(file, Picture(++seed));
    }
    const Listing before = disk.Listing();
    ViewerRun run = NewRun();
    run.WorkDir = disk.Path() + "/" + c.WorkDir;
    run.Args = c.Args;
    run.Keys = c.Keys;
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.ExitCode) << result.Stderr;
    EXPECT_EQ(Without(before, c.Gone), disk.Listing());
  }
}

// A picture w x h of one colour, pure red, green or blue (channel 0, 1, 2), so the screen tells
// which picture it shows.
std::vector<uint8_t> OneColourPicture(int w, int h, int channel) {
  std::vector<uint8_t> gif = MakeGif(w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 1), 2);
  for (int c = 0; c < 3; ++c) gif[size_t(13 + 3 + c)] = c == channel ? 252 : 0;   // entry 1 of the table
  return gif;
}

// The channel of the colour at the top-left of a snapshot: 0 red, 1 green, 2 blue, -1 none.
int ChannelAtTopLeft(const std::string& png) {
  ScreenImage image;
  if (ReadPng(png, image) != PngResult::Ok || image.Rgb.size() < 3) return -1;
  for (int c = 0; c < 3; ++c)
    if (image.Rgb[size_t(c)] > 128) return c;
  return -1;
}

// R loads the picture before the one on the screen into the store; a mode step then redraws the
// picture on the screen, and Ctrl-D y deletes that one: the second of three, whatever the store
// (XMS, EMS) and the mode-step keys, with the picture fitting its mode or cut by it.
TEST_P(FileSafety, DeleteAfterReverseAndAModeStepRemovesThePictureOnTheScreen) {
  for (const std::array<int, 2> size : {std::array<int, 2>{1024, 768}, std::array<int, 2>{1100, 850}}) {
    for (const char* store : {"-mx", "-me"}) {
      for (const std::vector<std::string>& steps :
           std::vector<std::vector<std::string>>{{"x"}, {"X"}, {"-"}, {"z"}, {"Z"}, {"+"}, {"x", "x"}, {"x", "z"}}) {
        std::string keys = "Space R";
        for (const std::string& step : steps) keys += " " + step;
        SCOPED_TRACE(std::to_string(size[0]) + " wide, " + store + ", " + keys);
        TempDir disk;
        disk.Write("a.gif", OneColourPicture(640, 480, 0));
        disk.Write("b.gif", OneColourPicture(size[0], size[1], 1));
        disk.Write("c.gif", OneColourPicture(size[0], size[1], 2));
        const Listing before = disk.Listing();
        ViewerRun run = NewRun();
        run.WorkDir = disk.Path();
        run.Args = {store, "a.gif", "b.gif", "c.gif"};
        run.Keys = keys + " Ctrl-D y Esc";
        ViewerResult result = RunViewer(run);
        EXPECT_EQ(0, result.ExitCode) << result.Stderr;
        // waits: the first picture, after Space, after R, after each step, then the question
        const std::string question = std::to_string(4 + steps.size());
        EXPECT_EQ(1, ChannelAtTopLeft(result.SnapshotDir + "/000" + question + ".png")) << "the screen shows b.gif";
        EXPECT_EQ((std::vector<std::string>{"delete b.gif"}), TraceLines(result.Trace, "delete "));
        EXPECT_EQ(Without(before, {"b.gif"}), disk.Listing());
      }
    }
  }
}

// Folders whose names differ only in case, one given to -d by its long name: the picker's names
// lead into the folder given, for I and for Ctrl-D y, also when the twin holds a second name of
// the same file.
TEST_P(FileSafety, TheFolderGivenIsTheOneReachedBesideItsCaseTwin) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "the twin's file a hard link of the chosen one" : "two files");
    TempDir disk;
    disk.Write("my pictures/a.gif", MakeGif(16, 8, std::vector<uint8_t>(16 * 8, 1), 2));
    if (linked) {
      ASSERT_EQ(0, mkdir((disk.Path() + "/MY PICTURES").c_str(), 0755));
      ASSERT_EQ(0, link((disk.Path() + "/my pictures/a.gif").c_str(), (disk.Path() + "/MY PICTURES/a.gif").c_str()));
    } else {
      disk.Write("MY PICTURES/a.gif", MakeGif(24, 12, std::vector<uint8_t>(24 * 12, 1), 2));
    }
    const Listing before = disk.Listing();
    ViewerRun run = NewRun();
    run.WorkDir = disk.Path();
    run.Args = {"-d", "my pictures"};
    run.Keys = "I Esc Ctrl-D y Esc";
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.ExitCode) << result.Stderr;
    const std::string info = ReadTextFile(result.SnapshotDir + "/0002.txt");
    EXPECT_NE(std::string::npos, info.find("16x8")) << info;
    EXPECT_EQ(Without(before, {"my pictures/a.gif"}), disk.Listing());
    EXPECT_TRUE(FileExists(disk.Path() + "/MY PICTURES/a.gif"));
  }
}

// A file that may not be deleted (no write permission bit) stays, its name in the picker is not
// marked, it still opens, and the trace says the delete failed.
TEST_P(FileSafety, AFailedDeleteLeavesTheListAsItWas) {
  TempDir disk;
  const std::string locked = disk.Write("LOCKED.GIF", Picture(1));
  disk.Write("OTHER.GIF", Picture(2));
  ASSERT_EQ(0, chmod(locked.c_str(), 0444));
  const Listing before = disk.Listing();
  ViewerRun run = NewRun();
  run.WorkDir = disk.Path();
  run.Keys = "Ctrl-D y Enter Esc Esc";   // the picker: delete LOCKED, then show it
  ViewerResult result = RunViewer(run);
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_EQ(before, disk.Listing());
  ASSERT_EQ(1u, TraceLines(result.Trace, "delete ").size());
  EXPECT_EQ("fail", TraceLines(result.Trace, "delete ")[0].substr(TraceLines(result.Trace, "delete ")[0].size() - 4));
  EXPECT_LE(1, TraceCount(result.Trace, "open LOCKED ok") + TraceCount(result.Trace, "open LOCKED.gif ok"))
      << "the name was not marked, so Enter opened the file";
}

// Each output that would replace a file the run reads is a usage error: status 64, nothing run,
// nothing on the disk changed.
TEST_P(FileSafety, OutputsThatWouldReplaceAnInputAreRefused) {
  struct Case {
    const char* Name;
    std::vector<std::string> HostArgs;   // "DIR" stands for the run's folder
    std::vector<std::string> Args;
    std::string Message;
  };
  const Case cases[] = {
      {"the trace over a picture named", {"--trace=pic.gif"}, {"pic.gif"}, "--trace: pic.gif is a file this run reads"},
      {"the trace over the picture a name without extension opens", {"--trace=pic.gif"}, {"pic"}, "--trace: pic.gif"},
      {"the trace over a picture of the picker's folder", {"--trace=DIR/pic.gif"}, {}, "--trace: "},
      {"the trace over a picture of a -d folder", {"--trace=sub/deep.gif"}, {"-d", "sub"}, "--trace: sub/deep.gif"},
      {"the trace through a link to a picture", {"--trace=link"}, {"pic.gif"}, "--trace: link"},
      {"the key recording over a picture", {"--record=pic.gif"}, {"pic.gif"}, "--record: pic.gif"},
      {"the recorded GIF over a picture", {"--gif=pic.gif"}, {"pic.gif"}, "--gif: pic.gif"},
      {"the trace over the key script", {"--keys-file=keys.txt", "--trace=keys.txt"}, {"pic.gif"}, "--trace: keys.txt"},
      {"snapshots over a picture named like one", {"--snapshots=."}, {"0001.png"}, "--snapshots: . holds 0001.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir disk;
    disk.Write("pic.gif", Picture(1));
    disk.Write("0001.png", Picture(2));
    disk.Write("sub/deep.gif", Picture(3));
    disk.Write("keys.txt", "Esc\n");
    ASSERT_EQ(0, symlink("pic.gif", (disk.Path() + "/link").c_str()));
    const Listing before = disk.Listing();
    ViewerRun run = NewRun();
    run.Headless = false;
    run.WorkDir = disk.Path();
    run.HostArgs = {"--headless"};
    for (std::string arg : c.HostArgs) {
      if (arg.find("DIR") != std::string::npos) arg.replace(arg.find("DIR"), 3, disk.Path());
      run.HostArgs.push_back(arg);
    }
    run.Args = c.Args;
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(64, result.ExitCode);
    EXPECT_NE(std::string::npos, result.Stderr.find("viewer: " + c.Message)) << result.Stderr;
    EXPECT_EQ(1, std::count(result.Stderr.begin(), result.Stderr.end(), '\n')) << result.Stderr;
    EXPECT_EQ(before, disk.Listing());
  }
}

// The files a run reads are the ones the program itself reaches through its options and DOS's
// name resolution, in every spelling it accepts: grouped option letters, a value in the next
// argument, another switch character, folders and names in any case, with backslashes, split by
// ";", by their 8.3 aliases, absolute with the drive, a name that gets ".gif", and what a folder
// lists under a ".GIF" alias though its host name does not end so. An output over any of them is
// refused, as is an output over any file that begins like a GIF; the inputs here are no GIFs, so
// only the resolution can tell them.
TEST_P(FileSafety, AnOutputOverAnInputIsRefusedInEverySpellingOfTheInput) {
  struct Case {
    std::string Output;                  // the host option
    std::vector<std::string> Args;       // "DOSDIR" stands for the run's folder as a DOS path
    std::vector<std::string> HostArgs;   // more host options
  };
  const Case cases[] = {
      {"--trace=pics/a.gif", {"-d", "PICS"}, {}},
      {"--trace=pics/a.gif", {"-kdpics"}, {}},
      {"--trace=pics/a.gif", {"/k", "/dPics"}, {"--switchar=/"}},
      {"--trace=pics/q/b.gif", {"-dpics\\q"}, {}},
      {"--trace=pics/q/b.gif", {"-dnone;PICS\\Q"}, {}},
      {"--trace=my pictures/c.gif", {"-d", "MYPICT~1"}, {}},
      {"--trace=pics/a.gif", {"pics\\a.gif"}, {}},
      {"--trace=pics/a.gif", {"pics\\A"}, {}},
      {"--trace=pics/a.gif", {"DOSDIR\\PICS\\A.GIF"}, {}},
      {"--trace=photo.gifx", {}, {}},
      {"--trace=photo.gif ", {}, {}},
      {"--record=pics/a.gif", {"-dPICS"}, {}},
      {"--gif=pics/q/b.gif", {"-dPICS\\Q"}, {}},
      {"--snapshots=pics", {"PICS\\0001.PNG"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Output + " with " + testing::PrintToString(c.Args));
    TempDir disk;
    for (const char* name :
         {"pics/a.gif", "pics/q/b.gif", "my pictures/c.gif", "photo.gifx", "photo.gif ", "pics/0001.png"})
      disk.Write(name, std::string("read by the run: ") + name);
    const Listing before = disk.Listing();
    ViewerRun run = NewRun();
    run.Headless = false;
    run.WorkDir = disk.Path();
    run.HostArgs = {"--headless", "--keys=Esc", c.Output};
    run.HostArgs.insert(run.HostArgs.end(), c.HostArgs.begin(), c.HostArgs.end());
    std::string dosDir = "C:" + disk.Path();
    std::replace(dosDir.begin(), dosDir.end(), '/', '\\');
    for (std::string arg : c.Args) {
      if (arg.find("DOSDIR") != std::string::npos) arg.replace(arg.find("DOSDIR"), 6, dosDir);
      run.Args.push_back(arg);
    }
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(64, result.ExitCode) << result.Stderr;
    EXPECT_NE(std::string::npos, result.Stderr.find(" this run")) << result.Stderr;
    EXPECT_EQ(before, disk.Listing());
  }
}

// A file that begins like a GIF is never replaced by an output, whether the run reads it or not;
// a character device is written to and never refused, also when the run reads it as well.
TEST_P(FileSafety, NoOutputReplacesAGifAndDevicesAreWrittenTo) {
  TempDir disk;
  disk.Write("pic.gif", Picture(1));
  disk.Write("elsewhere/other.gif", Picture(2));
  disk.Write("elsewhere/notes", MakeGif(2, 2, std::vector<uint8_t>(4, 1), 2));
  disk.Write("shots/0003.png", Picture(3));
  disk.Write("shots/0004.png", "an old snapshot");
  const Listing before = disk.Listing();
  const std::vector<std::vector<std::string>> refused = {{"--trace=elsewhere/other.gif"},
                                                         {"--record=elsewhere/notes"},
                                                         {"--gif=elsewhere/other.gif"},
                                                         {"--snapshots=shots"}};
  for (const std::vector<std::string>& options : refused) {
    SCOPED_TRACE(options[0]);
    ViewerRun run = NewRun();
    run.Headless = false;
    run.WorkDir = disk.Path();
    run.HostArgs = {"--headless", "--keys=Esc"};
    run.HostArgs.insert(run.HostArgs.end(), options.begin(), options.end());
    run.Args = {"pic.gif"};
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(64, result.ExitCode) << result.Stderr;
    EXPECT_NE(std::string::npos, result.Stderr.find("a GIF picture")) << result.Stderr;
    EXPECT_EQ(1, std::count(result.Stderr.begin(), result.Stderr.end(), '\n')) << result.Stderr;
    EXPECT_EQ(before, disk.Listing());
  }
  ViewerRun devices = NewRun();
  devices.Headless = false;
  devices.WorkDir = disk.Path();
  devices.HostArgs = {"--headless", "--keys=Space", "--trace=/dev/null", "--keys-file=/dev/null"};
  devices.Args = {"pic.gif"};
  ViewerResult result = RunViewer(devices);
  EXPECT_EQ(0, result.ExitCode) << result.Stderr;
  EXPECT_EQ("", result.Stderr);
  struct stat info;
  ASSERT_EQ(0, stat("/dev/null", &info));
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null was replaced";
  EXPECT_EQ(before, disk.Listing());
}

// An output that cannot be written is said once on standard error; the run goes on to its end
// and the status is 74. A snapshot that could not be written leaves no file under its name.
TEST_P(FileSafety, AnOutputThatCannotBeWrittenIsSaidOnceAndEndsWithItsOwnStatus) {
  TempDir disk;
  disk.Write("pic.gif", Picture(1));
  const Listing before = disk.Listing();

  ViewerRun full = NewRun();
  full.Headless = false;
  full.WorkDir = disk.Path();
  full.HostArgs = {"--headless", "--trace=/dev/full", "--keys=Space Space"};
  full.Args = {"pic.gif"};
  ViewerResult trace = RunViewer(full);
  EXPECT_EQ(74, trace.ExitCode);
  EXPECT_EQ("viewer: --trace: cannot write /dev/full: No space left on device\n", trace.Stderr);

  TempDir out;
  ViewerRun limited = full;
  limited.HostArgs = {"--headless", "--snapshots=" + out.Path(), "--keys=Space Space"};
  limited.FileSizeLimit = 1024;   // a whole PNG of a 640 x 480 screen does not fit
  ViewerResult snapshots = RunViewer(limited);
  EXPECT_EQ(74, snapshots.ExitCode);
  EXPECT_EQ(0u, snapshots.Stderr.rfind("viewer: --snapshots: cannot write " + out.Path() + "/0001.png: ", 0))
      << snapshots.Stderr;
  EXPECT_EQ(1, std::count(snapshots.Stderr.begin(), snapshots.Stderr.end(), '\n')) << snapshots.Stderr;
  for (const auto& [name, sum] : out.Listing()) {
    EXPECT_EQ(std::string::npos, name.find(".png.")) << "a temporary file left: " << name;
    ScreenImage image;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
      EXPECT_EQ(PngResult::Ok, ReadPng(out.Path() + "/" + name, image)) << name << " is not a whole PNG";
    }
  }
  EXPECT_FALSE(FileExists(out.Path() + "/0001.png"));
  EXPECT_EQ(before, disk.Listing());
}

// An output into a pipe whose reader goes away during the run can no longer be written: that is
// said once, the run goes on to its end and the status is 74 (the signal such a write raises
// would end the run at any step, a delete's file left under a name of its own).
TEST_P(FileSafety, AnOutputWhoseReaderGoesAwayIsSaidOnceAndTheRunGoesOn) {
  TempDir disk;
  disk.Write("pic.gif", Picture(1));
  const std::string fifo = disk.Path() + "/pipe";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);   // the smallest pipe, whatever the system's default
  // The reader goes at the first bytes; the trace of 15000 keys is more than the pipe holds, so
  // the run writes into it again after that, whatever the timing.
  std::thread goes([reader] {
    pollfd wait{reader, POLLIN, 0};
    poll(&wait, 1, -1);
    close(reader);
  });
  std::string keys;
  for (int i = 0; i < 15000; ++i) keys += "I ";
  ViewerRun run = NewRun();
  run.Headless = false;
  run.WorkDir = disk.Path();
  run.HostArgs = {"--headless", "--trace=" + fifo, "--keys=" + keys + "Esc"};
  run.Args = {"pic.gif"};
  const ViewerResult result = RunViewer(run);
  goes.join();
  EXPECT_EQ(0, result.Signal);
  EXPECT_EQ(74, result.ExitCode);
  EXPECT_EQ("viewer: --trace: cannot write " + fifo + ": Broken pipe\n", result.Stderr);
}

// Snapshots replace the files of their own names and nothing else in their folder: not a name
// that differs only in case, not one that only begins like a snapshot's; no temporary is left.
TEST_P(FileSafety, SnapshotsReplaceOnlyTheirOwnNames) {
  TempDir disk;
  disk.Write("pic.gif", Picture(1));
  TempDir out;
  for (const char* name : {"0001.png", "0002.png", "final.png", "0099.png"}) out.Write(name, OldSnapshotPng());
  out.Write("final.txt", TextScreen(80, 25));
  for (const char* name : {"0001.PNG", "Final.txt", "0001.png.keep", "notes.txt"})
    out.Write(name, std::string("old ") + name);
  const Listing before = out.Listing();
  ViewerRun run = NewRun();
  run.Headless = false;
  run.WorkDir = disk.Path();
  run.HostArgs = {"--headless", "--snapshots=" + out.Path(), "--keys=Space"};
  run.Args = {"pic.gif"};
  ViewerResult result = RunViewer(run);
  EXPECT_EQ(0, result.ExitCode) << result.Stderr;
  Listing after = out.Listing();
  for (const char* name : {"0001.png", "0002.png", "final.png", "final.txt"}) {   // the run's two waits
    EXPECT_NE(after[name], before.at(name)) << name << " was not replaced";
    after[name] = before.at(name);
  }
  EXPECT_EQ(after, before);   // every other file as it was, and no file more
  ScreenImage image;
  EXPECT_EQ(PngResult::Ok, ReadPng(out.Path() + "/0001.png", image));
}

// A snapshots folder that holds a person's file under a snapshot's name (a photo, notes) is a
// usage error, as one with a GIF there: status 64, nothing run, nothing in the folder changed; a
// run's own snapshots are taken again by the next run into the same folder.
TEST_P(FileSafety, SnapshotsNeverReplaceAPersonsFile) {
  struct Case {
    const char* Name;
    const char* File;
    std::string Bytes;
    std::string Message;   // empty: the run goes on
  };
  const std::vector<uint8_t> gif = Picture(2);
  const Case cases[] = {
      {"a photo", "0001.png", PngWithText(""), "holds 0001.png, a file that is not a snapshot"},
      {"notes", "final.txt", "remember the milk\n", "holds final.txt, a file that is not a snapshot"},
      {"a GIF", "0002.png", std::string(gif.begin(), gif.end()), "holds 0002.png, a GIF picture"},
      {"the last run's snapshot", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir disk;
    disk.Write("pic.gif", Picture(1));
    TempDir out;
    ViewerRun run = NewRun();
    run.Headless = false;
    run.WorkDir = disk.Path();
    run.HostArgs = {"--headless", "--snapshots=" + out.Path(), "--keys=Space"};
    run.Args = {"pic.gif"};
    if (*c.File) out.Write(c.File, c.Bytes);
    else ASSERT_EQ(0, RunViewer(run).ExitCode);
    const Listing before = out.Listing();
    ViewerResult result = RunViewer(run);
    if (c.Message.empty()) {
      EXPECT_EQ(0, result.ExitCode) << result.Stderr;
      EXPECT_EQ(before.size(), out.Listing().size());
      continue;
    }
    EXPECT_EQ(64, result.ExitCode);
    EXPECT_NE(std::string::npos, result.Stderr.find("viewer: --snapshots: " + out.Path() + " " + c.Message))
        << result.Stderr;
    EXPECT_EQ(before, out.Listing());
  }
}

// Environment variables set for the life of the record, and as they were again afterwards.
class EnvironmentAs {
 public:
  EnvironmentAs(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name);
      before_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
      setenv(name, value.c_str(), 1);
    }
  }
  ~EnvironmentAs() {
    for (const auto& [name, value] : before_)
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
  }
  EnvironmentAs(const EnvironmentAs&) = delete;
  EnvironmentAs& operator=(const EnvironmentAs&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> before_;
};

// A run from the desktop entry changes into the pictures folder when its own folder has no
// pictures; an output named relative to where it was started is written there all the same, and
// a file of the same name in the pictures folder stays as it was.
TEST_P(FileSafety, ADesktopStartWritesOutputsWhereTheyWereNamed) {
  struct Case {
    const char* Option;
    const char* Written;   // the output's file, relative to the folder the run started in
  };
  const Case cases[] = {
      {"--trace=notes.txt", "notes.txt"},
      {"--snapshots=shots", "shots/final.png"},
      {"--gif=run.gif", "run.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Option);
    TempDir home, start;
    home.Write("Pictures/pic.gif", Picture(1));
    home.Write("Pictures/notes.txt", "remember the milk\n");
    home.Write("Pictures/shots/final.png", PngWithText(""));
    const Listing pictures = home.Listing();
    const EnvironmentAs environment{{"HOME", home.Path()}, {"XDG_CONFIG_HOME", home.Path() + "/.config"}};
    ViewerRun run = NewRun();
    run.Headless = false;
    run.WorkDir = start.Path();
    run.HostArgs = {"--headless", "--desktop", "--keys=Esc", c.Option};
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.ExitCode) << result.Stderr;   // the pictures folder listed: its own has none
    EXPECT_EQ(pictures, home.Listing());
    EXPECT_TRUE(start.Exists(c.Written));
  }
}

// A key recording comes from a window; a headless run writes no file for it.
TEST_P(FileSafety, AHeadlessRunRecordsNothing) {
  TempDir disk;
  disk.Write("pic.gif", Picture(1));
  const Listing before = disk.Listing();
  ViewerRun run = NewRun();
  run.WorkDir = disk.Path();
  run.HostArgs = {"--record=keys.txt"};
  run.Keys = "Space";
  run.Args = {"pic.gif"};
  ViewerResult result = RunViewer(run);
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_EQ(before, disk.Listing());
  EXPECT_NE(std::string::npos, result.Stderr.find("--record: a run without a window records nothing")) << result.Stderr;
}

INSTANTIATE_FOR_BOTH_VIEWERS(FileSafety);

}   // namespace
