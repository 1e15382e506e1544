// The delete command in-process: it names and deletes the file of the picture on the screen, by
// the path that file was opened by, and only while that path still leads to it; the prompt text
// with long paths; the deleted mark in the collection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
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
#include "store/line_store.h"
#include "support/temp_dir.h"

namespace {

// The prompt's text as it stands on the top text row when the key is asked for, and the answer.
struct Answer {
  std::string Shown;
  uint8_t Key = 'y';
  int Asked = 0;
};
Answer Given;

void AnswerPrompt(void*) {
  Given.Shown.clear();
  for (int i = 0; i < 160; ++i) Given.Shown += char(FarRead8(0xB800, uint16_t(2 * i)));
  ++Given.Asked;
  KeyboardPush(Given.Key, 0x15);
}

// The disk afterwards: the listing before, less the files named.
std::map<std::string, std::string> Without(std::map<std::string, std::string> listing,
                                           const std::vector<std::string>& gone) {
  for (const std::string& name : gone) listing.erase(name);
  return listing;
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

  // The screen shows the picture of the file `path` names from the current directory, as the
  // reader notes it when it opens the file (from `directory` of the collection, when given).
  static void ShowFileOf(const char* path, const char* directory = nullptr) {
    uint16_t handle = 0;
    ASSERT_EQ(DosOk, DosOpen(path, handle)) << path;
    PictureFile& file = LineStore.ScreenFile;
    ASSERT_EQ(DosOk, DosFileIdentity(handle, file.Id));
    DosClose(handle);
    if (directory) {
      std::snprintf(file.Path, FilePathSize, "%s\\%s", directory, path);
      std::snprintf(file.Base, FileBaseSize, "%s", FileList.StartDir);
    } else {
      std::snprintf(file.Path, FilePathSize, "%s", path);
      DosCurrentDir(file.Base, FileBaseSize);
    }
    file.Known = 1;
    LineStore.ScreenPicture = ++LineStore.Pictures;
  }

  // A command-line play list of the names, the screen's picture the entry before Current.
  void PlayList(std::vector<std::string>& names, int16_t current) {
    list_.clear();
    for (std::string& name : names) list_.push_back(name.data());
    list_.push_back(nullptr);
    FileList.PlayNames = list_.data();
    FileList.PlayCount = int16_t(names.size());
    FileList.Current = current;
  }

  void TearDown() override { FileList.PlayNames = nullptr; }

  TempDir Disk;

 private:
  std::vector<char*> list_;
};

// What the prompt names and y deletes is the file the picture on the screen was opened from,
// whichever entry Current names; a path that no longer leads to that file deletes nothing.
TEST_F(DeleteCommand, DeletesOnlyTheFileThePictureOnTheScreenCameFrom) {
  struct Case {
    const char* Name;
    const char* Opened;   // the path the screen's picture was opened by
    std::string Change;   // what happens to the disk before Ctrl-D: "", "replace", "remove"
    uint8_t Key;
    std::vector<std::string> Gone;   // the files deleted
  };
  const Case cases[] = {
      {"the bare name, with NAME.gif beside it", "pic", "", 'y', {"pic"}},
      {"the name with its extension", "pic.gif", "", 'y', {"pic.gif"}},
      {"answered n", "pic.gif", "", 'n', {}},
      {"another file moved to its path", "pic.gif", "replace", 'y', {}},
      {"the file already gone", "pic.gif", "remove", 'y', {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir disk;
    for (const char* f : {"pic", "pic.gif", "pic.gif.gif", "other.gif"}) disk.Write(f, std::string("GIF89a ") + f);
    PowerOn(disk.Path());
    Given.Key = c.Key;
    std::vector<std::string> names = {"other.gif", "pic", "pic.gif"};
    PlayList(names, 0);   // Current names other.gif: the pre-load after the picture on the screen
    ShowFileOf(c.Opened);
    if (c.Change == "replace") std::rename((disk.Path() + "/other.gif").c_str(), (disk.Path() + "/pic.gif").c_str());
    if (c.Change == "remove") std::remove((disk.Path() + "/pic.gif").c_str());
    auto before = disk.Listing();
    EXPECT_EQ(KeyResult::GoOn, Delete());
    EXPECT_EQ(0, FileList.Current);
    EXPECT_EQ(3, FileList.PlayCount);
    EXPECT_EQ(Without(before, c.Gone), disk.Listing());
    EXPECT_EQ(" Delete " + std::string(c.Opened) + "? ", Given.Shown.substr(0, std::strlen(c.Opened) + 10));
  }
}

// Deleting the same picture twice: the second asks again, and deletes nothing, however the
// names of other files read.
TEST_F(DeleteCommand, ASecondDeleteOfTheSamePictureDeletesNothing) {
  Disk.Write("pic.gif", "GIF89a one");
  Disk.Write("pic.gif.gif", "GIF89a two");
  PowerOn(Disk.Path());
  std::vector<std::string> names = {"pic.gif", "pic.gif"};
  PlayList(names, 1);
  ShowFileOf("pic.gif");
  EXPECT_EQ(KeyResult::GoOn, Delete());
  EXPECT_FALSE(Disk.Exists("pic.gif"));
  auto before = Disk.Listing();
  EXPECT_EQ(KeyResult::GoOn, Delete());
  EXPECT_EQ(2, Given.Asked);
  EXPECT_EQ(before, Disk.Listing());
}

// A list of one: Delete deletes, then tells a decode in progress to stop; no play list (the
// picker's preview): nothing is asked.
TEST_F(DeleteCommand, AListOfOneStopsAndAnEmptyListAsksNothing) {
  Disk.Write("only.gif", "GIF89a");
  PowerOn(Disk.Path());
  std::vector<std::string> names = {"only.gif"};
  PlayList(names, 0);
  ShowFileOf("only.gif");
  EXPECT_EQ(KeyResult::Stop, Delete());
  EXPECT_FALSE(Disk.Exists("only.gif"));
  FileList.PlayCount = 0;
  EXPECT_EQ(KeyResult::Stop, Delete());
  EXPECT_EQ(1, Given.Asked);
}

// The prompt holds 127 characters: a longer path is cut there, and the file deleted is still
// the one the whole path names.
TEST_F(DeleteCommand, ALongPathIsCutInThePromptOnly) {
  std::string dir(60, 'd'), sub(60, 's');
  std::string relative = dir + "/" + sub + "/picture.gif";
  Disk.Write(relative, "GIF89a");
  PowerOn(Disk.Path());
  std::vector<std::string> names = {relative};
  PlayList(names, 0);
  ShowFileOf(relative.c_str());
  EXPECT_EQ(KeyResult::Stop, Delete()) << "a list of one: a decode in progress stops";
  EXPECT_FALSE(Disk.Exists(relative));
  std::string whole = " Delete " + relative + "? ";
  ASSERT_GT(whole.size(), 127u);
  EXPECT_EQ(" Delete " + relative.substr(0, 117) + "? ", Given.Shown.substr(0, 127));
  EXPECT_NE(Given.Shown.substr(0, 130), whole.substr(0, 130));
}

// A collected picture is deleted by "DIR\NAME.GIF" from the starting directory, wherever the
// current directory is; only a delete that succeeded marks the collection entry listed as that
// file, not one of the same name in another directory.
TEST_F(DeleteCommand, ACollectedPictureIsDeletedFromItsDirectoryAndMarkedWhenItWasDeleted) {
  struct Case {
    const char* Name;
    uint8_t Answer;
    bool ReadOnly;
    bool Deleted;
  };
  for (const Case& c :
       {Case{"n", 'n', false, false}, Case{"y", 'y', false, true}, Case{"y on a read-only file", 'y', true, false}}) {
    SCOPED_TRACE(c.Name);
    TempDir disk;
    disk.Write("start/PICS/SUNSET.GIF", "GIF89a pics");
    disk.Write("start/OTHER/SUNSET.GIF", "GIF89a other");
    if (c.ReadOnly) chmod((disk.Path() + "/start/PICS/SUNSET.GIF").c_str(), 0444);
    PowerOn(disk.Path() + "/start");
    Given.Key = c.Answer;
    DosCurrentDir(FileList.StartDir, sizeof FileList.StartDir);
    char pics[] = "PICS", other[] = "OTHER";
    char* table[] = {other, pics};
    FileList.DirTable = table;
    FileList.DirCount = 2;
    DosFindData found[2];
    ASSERT_EQ(DosOk, DosFindFirst("OTHER\\SUNSET.GIF", 0, found[0]));
    ASSERT_EQ(DosOk, DosFindFirst("PICS\\SUNSET.GIF", 0, found[1]));
    char* collection[] = {NewEntry("SUNSET", 0, found[0].Id), NewEntry("SUNSET", 1, found[1].Id), nullptr};
    FileList.Collection = collection;
    FileList.CollectionCount = 2;
    std::vector<std::string> names = {"A", "B"};
    PlayList(names, 1);
    DosChangeDir("PICS");
    ShowFileOf("SUNSET.GIF", "PICS");
    DosChangeDir("\\");   // the current directory is wherever the last open left it
    auto before = disk.Listing();
    EXPECT_EQ(KeyResult::GoOn, Delete());
    EXPECT_EQ(
        Without(before, c.Deleted ? std::vector<std::string>{"start/PICS/SUNSET.GIF"} : std::vector<std::string>{}),
        disk.Listing());
    EXPECT_STREQ("SUNSET", collection[0]);
    EXPECT_STREQ(c.Deleted ? "?UNSET" : "SUNSET", collection[1]);
    EXPECT_EQ(" Delete PICS\\SUNSET.GIF? ", Given.Shown.substr(0, 25));
    for (char* entry : collection) std::free(entry);
    FileList.Collection = nullptr;
    FileList.DirTable = nullptr;
  }
}

// After U the picture on the screen is out of the play list: Delete still asks about its file
// and deletes that one only; the play list is not touched, and a list of one left by the drop
// does not stop the decode in progress (another file's).
TEST_F(DeleteCommand, AfterADropDeleteStillNamesThePictureOnTheScreen) {
  for (int count : {3, 2}) {
    SCOPED_TRACE(count);
    TempDir disk;
    for (const char* f : {"a.gif", "b.gif", "c.gif"}) disk.Write(f, std::string("GIF89a ") + f);
    PowerOn(disk.Path());
    std::vector<std::string> names = {"a.gif", "b.gif", "c.gif"};
    names.resize(size_t(count));
    PlayList(names, 1);   // a.gif on the screen, b.gif pre-loaded
    ShowFileOf("a.gif");
    LineStore.StorePicture = ++LineStore.Pictures;
    Drop();
    Drop();   // a second U has nothing to drop: the play list below is one file shorter, not two
    int16_t current = FileList.Current;
    auto before = disk.Listing();
    EXPECT_EQ(KeyResult::GoOn, Delete());
    EXPECT_EQ(" Delete a.gif? ", Given.Shown.substr(0, 15));
    EXPECT_EQ(Without(before, {"a.gif"}), disk.Listing());
    EXPECT_EQ(count - 1, FileList.PlayCount);
    EXPECT_EQ(current, FileList.Current);
  }
}

}   // namespace
