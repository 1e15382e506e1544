// A file written in place of another: the new bytes under the name when the write went well, the
// old file and no temporary otherwise; only an old snapshot is replaced, never a GIF or a
// person's file, not even one that another program put there meanwhile; a character device is written to and stays a
// device.
#include "host/options/outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "host/script/key_record.h"
#include "support/snapshot_fixtures.h"
#include "support/temp_dir.h"

namespace {

bool WriteText(const std::string& path, const char* text) {
  return WriteReplacing(path, [&](std::FILE* file) { return std::fputs(text, file) >= 0; });
}

TEST(WriteReplacing, ReplacesAnOldSnapshotOnly) {
  struct Case {
    const char* Name;
    const char* File;
    std::optional<std::string> Old;   // none: no file under the name
    bool Replaced;
  };
  const Case cases[] = {
      {"no file yet", "0001.png", std::nullopt, true},
      {"an old snapshot", "0001.png", OldSnapshotPng(), true},
      {"an old text screen of 80 x 25", "0001.txt", TextScreen(80, 25), true},
      {"an old text screen of 132 x 44", "final.txt", TextScreen(132, 44), true},
      {"a person's PNG", "0001.png", PngWithText(""), false},
      {"a PNG another program marked", "0001.png", PngWithText(std::string_view("Software\0camera", 15)), false},
      {"a PNG marked only after its pixels", "0001.png", PngWithText(SnapshotMark, true), false},
      {"a person's notes", "0001.txt", "shopping: bread, milk\n", false},
      {"a text screen and one line more", "0001.txt", TextScreen(80, 25) + "notes\n", false},
      {"an empty file", "0001.png", "", false},
      {"a GIF87a picture", "0001.png", "GIF87a....", false},
      {"a GIF89a picture", "0001.png", "GIF89a....", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    dir.Write("keep.png", "another file");
    if (c.Old) dir.Write(c.File, *c.Old);
    auto before = dir.Listing();
    errno = 0;
    EXPECT_EQ(c.Replaced, WriteText(dir.Path() + "/" + c.File, "new"));
    const int why = errno;
    auto after = dir.Listing();
    if (c.Replaced) {
      EXPECT_EQ("new", dir.Read(c.File));
      after.erase(c.File);
      before.erase(c.File);
    } else {
      EXPECT_EQ(EEXIST, why);
    }
    EXPECT_EQ(before, after) << "another file changed, or a temporary was left";
  }
}

// What another program does at one step of the replacement.
struct StepChange {
  ReplaceStep Step;
  void (*Make)(const std::string& path);
};

void ChangeAtStep(void* context, const std::string& path, ReplaceStep step) {
  const StepChange& change = *static_cast<const StepChange*>(context);
  if (step == change.Step) change.Make(path);
}

// Another program saving bytes under path, whole, by a rename.
void SaveAt(const std::string& path, const char* bytes) {
  std::FILE* file = std::fopen((path + ".saving").c_str(), "wb");
  ASSERT_TRUE(file);
  std::fputs(bytes, file);
  std::fclose(file);
  ASSERT_EQ(0, std::rename((path + ".saving").c_str(), path.c_str()));
}
void SaveGifAt(const std::string& path) { SaveAt(path, "GIF89a theirs"); }
void SavePhotoAt(const std::string& path) { SaveAt(path, "\x89PNG photo theirs"); }

// Another program saving a GIF or a photo under the name at any moment of the replacement: its
// file stays whole and nothing else is left in the folder; with nothing changed, the name gets the
// new bytes.
TEST(WriteReplacing, AFileSavedUnderTheNameMeanwhileStays) {
  struct Case {
    const char* Name;
    bool Old;   // an old snapshot under the name
    StepChange Change;
    bool Replaced;
    const char* Theirs;
  };
  const Case cases[] = {
      {"nothing changes", true, {ReplaceStep::Checked, [](const std::string&) {}}, true, ""},
      {"a GIF saved where no file was", false, {ReplaceStep::Checked, SaveGifAt}, false, "GIF89a theirs"},
      {"a GIF saved over the old snapshot", true, {ReplaceStep::Checked, SaveGifAt}, false, "GIF89a theirs"},
      {"a GIF saved while the old snapshot is aside",
       true,
       {ReplaceStep::MovedAside, SaveGifAt},
       false,
       "GIF89a theirs"},
      {"a photo saved over the old snapshot", true, {ReplaceStep::Checked, SavePhotoAt}, false, "\x89PNG photo theirs"},
      {"a photo saved while the old snapshot is aside",
       true,
       {ReplaceStep::MovedAside, SavePhotoAt},
       false,
       "\x89PNG photo theirs"},
  };
  for (bool refused : {false, true}) {   // and on a file system without renames that never replace
    SCOPED_TRACE(refused ? "plain renames only" : "renames that never replace");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      TempDir dir;
      if (c.Old) dir.Write("0001.png", OldSnapshotPng());
      SetReplaceHook(ChangeAtStep, const_cast<StepChange*>(&c.Change));
      SetNoReplaceRenamesRefused(refused);
      errno = 0;
      const bool replaced = WriteText(dir.Path() + "/0001.png", "new");
      const int why = errno;
      SetNoReplaceRenamesRefused(false);
      SetReplaceHook(nullptr, nullptr);
      EXPECT_EQ(c.Replaced, replaced);
      EXPECT_EQ(c.Replaced ? "new" : c.Theirs, dir.Read("0001.png"));
      EXPECT_EQ(c.Replaced ? 0 : EEXIST, c.Replaced ? 0 : why);
      EXPECT_EQ(1u, dir.Listing().size()) << "a temporary or the old file was left";
    }
  }
}

// The trace and the key recording open their file when the run starts, or once a window is
// open: an old file is cut, a GIF saved under the name since the outputs were looked at is not.
TEST(OpenOutputFile, CutsAnOldFileButNeverAGif) {
  struct Opener {
    const char* Name;
    bool (*Open)(const std::string& path);
  };
  const Opener openers[] = {
      {"the trace",
       [](const std::string& path) {
         std::FILE* file = OpenOutputFile(path);
         if (file) std::fclose(file);
         return file != nullptr;
       }},
      {"the key recording",
       [](const std::string& path) {
         const bool opened = KeyRecordingOpen(path);
         KeyRecordingClose();
         KeyRecordingReset();
         return opened;
       }},
  };
  const char* olds[] = {nullptr, "an old trace", "GIF87a....", "GIF89a...."};
  for (const Opener& opener : openers) {
    for (const char* old : olds) {
      SCOPED_TRACE(std::string(opener.Name) + ", " + (old ? old : "no file"));
      TempDir dir;
      if (old) dir.Write("out.txt", old);
      const bool gif = old && old[0] == 'G';
      errno = 0;
      EXPECT_EQ(opener.Open(dir.Path() + "/out.txt"), !gif);
      if (gif) {
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(dir.Read("out.txt"), old);
      } else {
        EXPECT_EQ(dir.Read("out.txt").find("old"), std::string::npos) << "cut";
      }
    }
  }
}

// A folder under the name is no file to replace: it stays where it is, with what it holds.
TEST(WriteReplacing, AFolderUnderTheNameStaysWhereItIs) {
  TempDir dir;
  dir.Write("0001.png/photo.png", "a photo");
  EXPECT_FALSE(WriteText(dir.Path() + "/0001.png", "new"));
  EXPECT_EQ(dir.Read("0001.png/photo.png"), "a photo");
  EXPECT_EQ(dir.Listing().size(), 2u) << "the folder and its file, nothing beside them";
}

// A FIFO is written to as it is: one that nothing reads is refused at once, not waited on.
TEST(OpenOutputFile, AFifoIsWrittenToOnlyWhileSomethingReadsIt) {
  TempDir dir;
  const std::string fifo = dir.Path() + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  errno = 0;
  EXPECT_EQ(OpenOutputFile(fifo), nullptr);
  EXPECT_EQ(errno, ENXIO);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::FILE* file = OpenOutputFile(fifo);
  ASSERT_NE(file, nullptr);
  EXPECT_GE(std::fputs("line\n", file), 0);
  std::fclose(file);
  char got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 5);
  EXPECT_STREQ(got, "line\n");
  close(reader);
  struct stat info;
  ASSERT_EQ(0, lstat(fifo.c_str(), &info));
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(WriteReplacing, ADeviceIsWrittenToAndStaysADevice) {
  EXPECT_TRUE(WriteText("/dev/null", "new"));
  std::FILE* opened = OpenOutputFile("/dev/null");
  EXPECT_TRUE(opened);
  if (opened) std::fclose(opened);
  struct stat info;
  ASSERT_EQ(0, stat("/dev/null", &info));
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

}   // namespace
