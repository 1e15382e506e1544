// The delete command in-process: which file it deletes for command-line and collected entries,
// the prompt text with long paths, and the deleted mark in the collection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/commands.h"
#include "control/keys.h"
#include "control/navigation.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "shell/startup.h"
#include "store/row_sink.h"
#include "support/temp_dir.h"

namespace {

// The prompt's text as it stands on the top text row when the key is asked for, and the answer.
struct Answer {
  std::string Shown;
  uint8_t Key = 'y';
};
Answer Given;

void AnswerPrompt(void*) {
  Given.Shown.clear();
  for (int i = 0; i < 160; ++i) Given.Shown += char(FarRead8(0xB800, uint16_t(2 * i)));
  KeyboardPush(Given.Key, 0x15);
}

class DeleteCommand : public testing::Test {
 protected:
  void PowerOn(const std::string& startDir) {
    Given = Answer{};
    PcConfig config;
    config.StartDir = startDir;
    FrontEnd front;
    front.NeedKey = AnswerPrompt;
    PcReset(config, front);
    ResetProgram();
  }
  TempDir Disk;
};

// A command-line entry names the file as typed, or with ".gif" added when only that exists.
TEST_F(DeleteCommand, DeletesTheFileTheReaderWouldOpen) {
  struct Case {
    const char* Typed;
    std::vector<std::string> Files;
    std::string Deleted;
  };
  const Case cases[] = {
      {"pic", {"pic.gif"}, "pic.gif"},
      {"pic", {"pic", "pic.gif"}, "pic"},
      {"pic.gif", {"pic.gif"}, "pic.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " -> " + c.Deleted);
    TempDir disk;
    for (const std::string& f : c.Files) disk.Write(f, "GIF89a");
    disk.Write("other.gif", "GIF89a");
    PowerOn(disk.Path());
    std::string typed = c.Typed, other = "other.gif";
    char* list[] = {other.data(), typed.data(), nullptr};
    FileList.PlayNames = list;
    FileList.PlayCount = 2;
    FileList.Current = 0;   // the pre-loaded entry: the entry on the screen is the one before
    EXPECT_EQ(0, Delete());
    EXPECT_EQ(0, FileList.Current);
    EXPECT_EQ(2, FileList.PlayCount);
    for (const std::string& f : c.Files) EXPECT_EQ(f != c.Deleted, disk.Exists(f)) << f;
    EXPECT_TRUE(disk.Exists("other.gif"));
    EXPECT_EQ(" Delete " + c.Deleted + "? ", Given.Shown.substr(0, c.Deleted.size() + 10));
    FileList.PlayNames = nullptr;
  }
}

// The prompt holds 127 characters: a longer path is cut there, and the file deleted is still
// the one the whole path names.
TEST_F(DeleteCommand, ALongPathIsCutInThePromptOnly) {
  std::string dir(60, 'd'), sub(60, 's');
  std::string relative = dir + "/" + sub + "/picture.gif";
  Disk.Write(relative, "GIF89a");
  PowerOn(Disk.Path());
  char* list[] = {relative.data(), nullptr};
  FileList.PlayNames = list;
  FileList.PlayCount = 1;
  EXPECT_EQ(-1, Delete()) << "a list of one: a decode in progress stops";
  EXPECT_FALSE(Disk.Exists(relative));
  std::string whole = " Delete " + relative + "? ";
  ASSERT_GT(whole.size(), 127u);
  EXPECT_EQ(" Delete " + relative.substr(0, 117) + "? ", Given.Shown.substr(0, 127));
  EXPECT_NE(Given.Shown.substr(0, 130), whole.substr(0, 130));
  FileList.PlayNames = nullptr;
}

// The file is the one in the entry's own directory, also after U, when the owned list's copy of
// the entry has been freed.
TEST_F(DeleteCommand, CollectedEntryIsDeletedFromItsDirectoryAndMarkedInTheCollection) {
  struct Case {
    const char* Name;
    uint8_t Answer;
    bool Dropped;
  };
  for (const Case& c : {Case{"n", 'n', false}, Case{"y", 'y', false}, Case{"y after U", 'y', true}}) {
    SCOPED_TRACE(c.Name);
    TempDir disk;
    disk.Write("start/PICS/SUNSET.GIF", "GIF89a");
    disk.Write("start/PICS/BEACH.GIF", "GIF89a");
    disk.Write("start/SUNSET.GIF", "GIF89a");
    PowerOn(disk.Path() + "/start");
    Given.Key = c.Answer;
    DosCurrentDir(FileList.StartDir, sizeof FileList.StartDir);
    char pics[] = "PICS";
    char* table[] = {pics};
    FileList.DirTable = table;
    FileList.DirCount = 1;
    char beach[] = "BEACH\0\0", sunset[] = "SUNSET\0\0";
    char* collection[] = {beach, sunset, nullptr};
    FileList.Collection = collection;
    FileList.CollectionCount = 2;
    FileList.PlayNames = CopyEntries(collection, 2);
    FileList.PlayCount = 2;
    FileList.Owned = 1;
    FileList.Current = 0;   // SUNSET on the screen
    LineStore.ScreenPicture = LineStore.Pictures = 1;
    if (c.Dropped) {
      EXPECT_EQ(0, Drop());
      ASSERT_EQ(1, FileList.PlayCount);
    }
    DosChangeDir("PICS");   // the current directory is wherever the last open left it
    EXPECT_EQ(0, Delete());
    bool yes = c.Answer == 'y';
    EXPECT_EQ(!yes, disk.Exists("start/PICS/SUNSET.GIF"));
    EXPECT_TRUE(disk.Exists("start/PICS/BEACH.GIF"));
    EXPECT_TRUE(disk.Exists("start/SUNSET.GIF"));
    EXPECT_EQ(yes ? "?UNSET" : "SUNSET", std::string(collection[1]));
    EXPECT_STREQ("BEACH", collection[0]);
    EXPECT_STREQ(c.Dropped ? "BEACH" : "SUNSET", FileList.PlayNames[FileList.PlayCount - 1])
        << "the play list keeps its own copies";
    EXPECT_EQ(" Delete PICS\\SUNSET.GIF? ", Given.Shown.substr(0, 25));
    ReleaseEntries(FileList.PlayNames);
    FileList.PlayNames = nullptr;
    FileList.Collection = nullptr;
    FileList.DirTable = nullptr;
  }
}

// After U the picture on the screen is out of the play list and the entry before Current is
// another picture: Delete asks about the dropped picture's file, and deletes that one only, for
// as long as the screen shows it (a capture and redisplay of it included). Once another picture
// is shown, Delete steps back as before. A second U has nothing to drop.
TEST_F(DeleteCommand, AfterADropDeleteNamesThePictureOnTheScreen) {
  struct Case {
    const char* Name;
    int Count;   // a.gif, b.gif, c.gif: the first Count of them
    bool SecondDrop;
    bool Recaptured;                 // the dropped picture captured and shown again (S, mode step)
    bool NextShown;                  // then the pre-loaded picture shown (Space)
    std::string Asked;               // the file the prompt names, and the one deleted on y
    std::vector<std::string> Left;   // the play list afterwards
  };
  const Case cases[] = {
      {"three pictures", 3, false, false, false, "a.gif", {"b.gif", "c.gif"}},
      {"two pictures: one left", 2, false, false, false, "a.gif", {"b.gif"}},
      {"U twice", 3, true, false, false, "a.gif", {"b.gif", "c.gif"}},
      {"captured and shown again", 3, false, true, false, "a.gif", {"b.gif", "c.gif"}},
      {"the next picture shown", 3, false, false, true, "b.gif", {"b.gif", "c.gif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir disk;
    for (const char* f : {"a.gif", "b.gif", "c.gif"}) disk.Write(f, "GIF89a");
    PowerOn(disk.Path());
    std::string names[] = {"a.gif", "b.gif", "c.gif"};
    char* list[] = {names[0].data(), names[1].data(), names[2].data(), nullptr};
    list[c.Count] = nullptr;
    FileList.PlayNames = list;
    FileList.PlayCount = int16_t(c.Count);
    FileList.Current = 1;   // a.gif on the screen, b.gif pre-loaded
    LineStore.ScreenPicture = 1;
    LineStore.StorePicture = 2;
    LineStore.Pictures = 2;
    EXPECT_EQ(0, Drop());
    if (c.SecondDrop) {
      EXPECT_EQ(0, Drop());
    }
    if (c.Recaptured) LineStore.StorePicture = LineStore.ScreenPicture;
    if (c.NextShown) {
      LineStore.ScreenPicture = LineStore.StorePicture;
      StepIndex(1);   // Advance steps on to the next pre-load
    }
    int16_t current = FileList.Current;
    EXPECT_EQ(0, Delete());
    EXPECT_EQ(" Delete " + c.Asked + "? ", Given.Shown.substr(0, c.Asked.size() + 10));
    for (const std::string& f : names) EXPECT_EQ(f != c.Asked, disk.Exists(f)) << f;
    std::vector<std::string> left(list, list + FileList.PlayCount);
    EXPECT_EQ(c.Left, left);
    EXPECT_EQ(current, FileList.Current);
    FileList.PlayNames = nullptr;
  }
}

}   // namespace
