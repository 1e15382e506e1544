// Play-list entries: owned copies with their DirIndex bytes, removal in place, and the opening of
// an entry from its own directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/navigation.h"
#include "display/chipset.h"
#include "display/mode_table.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "shell/startup.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

// An entry block as the collection holds it: name, zero byte, DirIndex, the file's identity.
std::vector<char> EntryBlock(const char* name, uint8_t dirIndex) {
  // The range runs one past the name's length, so the zero byte is copied with it.
  std::vector<char> block(name, name + std::strlen(name) + 1);
  block.push_back(char(dirIndex));
  // Fills just the added identity bytes, with a value that differs from block to block: index 1
  // gives bytes of 2. Copies can thus be matched to their source by identity, and an index byte is
  // not mistaken for part of it.
  block.resize(block.size() + sizeof(DosFileId), char(dirIndex + 1));
  return block;
}

// Reads exactly `count` entries and does not look for the null slot, so tests check that slot
// themselves.
std::vector<std::string> Names(char** list, int16_t count) {
  std::vector<std::string> names;
  for (int16_t i = 0; i < count; ++i) names.emplace_back(list[i]);
  return names;
}

class Entries : public testing::Test {
 protected:
  // FileList is shared by the whole program and tests leave values in it, such as Owned, so each
  // test starts from a reset machine and program.
  void SetUp() override {
    PcReset(PcConfig{});
    ResetProgram();
  }
};

TEST_F(Entries, CopiesCarryTheirOwnDirIndexAndEndWithAnEmptySlot) {
  std::vector<char> a = EntryBlock("A", 0), b = EntryBlock("BEACH", 1), c = EntryBlock("C", 2);
  char* collection[] = {a.data(), b.data(), c.data(), nullptr};
  // Copying starts at the second entry, so positions and indexes differ: copy[0] must carry 1, the
  // index stored in its block, not its place in the new list.
  char** copy = CopyEntries(collection + 1, 2);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ((std::vector<std::string>{"BEACH", "C"}), Names(copy, 2));
  EXPECT_EQ(1, DirIndexOf(copy[0]));
  EXPECT_EQ(2, DirIndexOf(copy[1]));
  EXPECT_EQ(EntryIdOf(collection[1]), EntryIdOf(copy[0])) << "the copy keeps the file's identity";
  EXPECT_EQ(EntryIdOf(collection[2]), EntryIdOf(copy[1]));
  EXPECT_NE(collection[1], copy[0]);
  EXPECT_EQ(nullptr, copy[2]);
  // Writing to the copy must leave the collection's name as it was, which shows that the text was
  // copied and not just the pointer.
  copy[0][0] = '?';
  EXPECT_STREQ("BEACH", collection[1]);
  ReleaseEntries(copy);

  // A count of zero still gives a list, holding only the null slot, and it is released like any
  // other.
  char** none = CopyEntries(collection, 0);
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(nullptr, none[0]);
  ReleaseEntries(none);
}

TEST_F(Entries, RemovalMovesLaterEntriesDownAndEmptiesTheLastSlot) {
  struct Case {
    const char* Name;
    int16_t Index;
    LookupResult Result;
    std::vector<std::string> Left;
  };
  constexpr LookupResult found = LookupResult::Found, none = LookupResult::NoEntry;
  // Index 3 is the null slot just past the three entries. It and -1 must give NoEntry and leave
  // both the count and the names as they were.
  const Case cases[] = {
      {"first", 0, found, {"B", "C"}},         {"middle", 1, found, {"A", "C"}},
      {"last", 2, found, {"A", "B"}},          {"beyond the count", 3, none, {"A", "B", "C"}},
      {"negative", -1, none, {"A", "B", "C"}},
  };
  for (bool owned : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (owned ? ", owned list" : ", command-line list"));
      char a[] = "A", b[] = "B", cc[] = "C";
      char* arguments[] = {a, b, cc, nullptr};
      std::vector<char> blocks[] = {EntryBlock("A", 0), EntryBlock("B", 0), EntryBlock("C", 0)};
      char* source[] = {blocks[0].data(), blocks[1].data(), blocks[2].data(), nullptr};
      char** list = owned ? CopyEntries(source, 3) : arguments;
      // RemoveEntry is not told what kind of list it gets, so the flag has to match the list
      // before the call.
      FileList.Owned = owned;
      int16_t count = 3;
      EXPECT_EQ(c.Result, RemoveEntry(list, c.Index, &count));
      EXPECT_EQ(int16_t(c.Left.size()), count);
      EXPECT_EQ(c.Left, Names(list, count));
      EXPECT_EQ(nullptr, list[count]);
      // Only the copied list is released; the command-line one consists of local arrays.
      if (owned) ReleaseEntries(list);
    }
  }
}

// A collected entry is opened from its directory below the starting directory, whatever the
// current directory was; a command-line entry is opened as typed from the current directory.
TEST_F(Entries, OpeningChangesIntoTheEntrysDirectoryFromTheStartingDirectory) {
  TempDir disk;
  std::vector<uint8_t> gif = MakeGif(4, 2, std::vector<uint8_t>(8, 1), 2);
  disk.Write("start/PICS/SUNSET.gif", gif);
  disk.Write("start/OTHER/keep.txt", "x");
  HarnessOptions options;
  // The run begins in OTHER, a sibling of PICS. Entering PICS from there would fail, so the entry
  // opens only if the program goes by way of the starting directory.
  options.Config.StartDir = disk.Path() + "/start/OTHER";
  std::string startDir, after;
  // Begins as a failure value, so Ok can only have come from ShowEntry.
  GifResult result = GifResult::BadCodeSize;
  HarnessResult run = RunBody(options, [&] {
    SetUpDisplay();
    char buffer[256];
    DosCurrentDir(buffer, sizeof buffer);
    // Steps up to "start" just to record its path in DOS form as the starting directory, then
    // returns to OTHER before the entry is opened.
    DosChangeDir("..");
    DosCurrentDir(FileList.StartDir, sizeof FileList.StartDir);
    startDir = FileList.StartDir;
    DosChangeDir(buffer);
    char pics[] = "PICS";
    char* table[] = {pics};
    FileList.DirTable = table;
    FileList.DirCount = 1;
    std::vector<char> sunset = EntryBlock("SUNSET", 0);
    char* collection[] = {sunset.data(), nullptr};
    FileList.Collection = collection;
    FileList.CollectionCount = 1;
    result = ShowEntry(sunset.data());
    DosCurrentDir(buffer, sizeof buffer);
    after = buffer;
    // The table and the collection are locals of this body, so the program's pointers to them are
    // cleared before they go out of scope.
    FileList.Collection = nullptr;
    FileList.DirTable = nullptr;
  });
  EXPECT_EQ(GifResult::Ok, result);
  // The change of directory lasts: after the entry has been shown, PICS is still the current
  // directory.
  EXPECT_EQ(startDir + "\\PICS", after);
  // The bare name is tried first and fails; the second try, with the extension added, finds the
  // file.
  EXPECT_EQ(1, TraceCount(run.Trace, "open SUNSET fail"));
  EXPECT_EQ(1, TraceCount(run.Trace, "open SUNSET.gif ok"));
}

TEST_F(Entries, CommandLineEntriesAreOpenedAsTyped) {
  TempDir disk;
  disk.Write("here/pic.gif", MakeGif(4, 2, std::vector<uint8_t>(8, 1), 2));
  HarnessOptions options;
  options.Config.StartDir = disk.Path() + "/here";
  GifResult found = GifResult::BadCodeSize, missing = GifResult::BadCodeSize;
  HarnessResult run = RunBody(options, [&] {
    SetUpDisplay();
    // These are plain strings with nothing after the zero byte, so entries from the command line
    // have no DirIndex to read.
    char pic[] = "pic", gone[] = "gone.gif";
    char* list[] = {pic, gone, nullptr};
    FileList.PlayNames = list;
    FileList.PlayCount = 2;
    found = ShowEntry(pic);
    missing = ShowEntry(gone);
    FileList.PlayNames = nullptr;
  });
  EXPECT_EQ(GifResult::Ok, found);
  // A file that cannot be opened is reported as NotGif.
  EXPECT_EQ(GifResult::NotGif, missing);
  EXPECT_EQ(1, TraceCount(run.Trace, "open pic.gif ok"));
  EXPECT_EQ(1, TraceCount(run.Trace, "open gone.gif fail"));
}

}   // namespace
