// The collection: the directory list's tokens, base names, the build's directory table and entry
// blocks, aliases for long names, and the stable sort by name.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "control/navigation.h"
#include "display/chipset.h"
#include "display/image_info.h"
#include "display/mode_table.h"
#include "files/collection.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "pc/test_hooks.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace {

// Puts the list where the program keeps it, then walks it as the program would: each call of
// NextDirectory takes the position the last one returned, writes one token and returns null when
// no token is left. The list must fit FileList.DirList, which strcpy does not check.
std::vector<std::string> Tokens(const char* list) {
  std::strcpy(FileList.DirList, list);
  std::vector<std::string> tokens;
  char token[DirTokenSize];
  // The call with two nulls resets the walk, so that a second walk over the same list gives the
  // same tokens.
  NextDirectory(nullptr, nullptr);
  for (const char* at = FileList.DirList; (at = NextDirectory(at, token));) tokens.emplace_back(token);
  return tokens;
}

TEST(NextDirectory, SplitsAtEverySeparatorAndGivesTheCurrentDirectoryForAnEmptyList) {
  struct Case {
    const char* List;
    std::vector<std::string> Tokens;
  };
  // A separator ends a token, so a leading or doubled one yields an empty token, while a trailing
  // one adds nothing: "A;" is one token, not two.
  const Case cases[] = {
      {"A", {"A"}},
      {"A;;B", {"A", "", "B"}},
      {"A;", {"A"}},
      {";A", {"", "A"}},
      {"C:\\PICS;..\\MORE", {"C:\\PICS", "..\\MORE"}},
  };
  HarnessOptions options;
  TempDir disk;
  options.Config.StartDir = disk.Path();
  RunBody(options, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.List);
      EXPECT_EQ(c.Tokens, Tokens(c.List));
      EXPECT_EQ(c.Tokens, Tokens(c.List)) << "a reset starts over";
    }
    char here[256];
    DosCurrentDir(here, sizeof here);
    // An empty list is not an empty walk: it yields one token, the full path of the current
    // directory.
    EXPECT_EQ(std::vector<std::string>{here}, Tokens(""));
    EXPECT_EQ("C:\\", std::string(here).substr(0, 3));
  });
}

TEST(StripExtension, KeepsTheNameUpToItsFirstDot) {
  // The cut is at the first dot, not the last: "A.B.C" gives "A", and ".GIF", whose dot comes
  // first, gives an empty base name.
  const char* cases[][2] = {{"SUNSET.GIF", "SUNSET"}, {"NODOT", "NODOT"}, {".GIF", ""}, {"A.B.C", "A"}, {"", ""}};
  for (auto& c : cases) {
    char base[16];
    StripExtension(base, c[0]);
    EXPECT_STREQ(c[1], base) << c[0];
  }
}

class Collection : public testing::Test {
 protected:
  TempDir Disk;
  std::vector<uint8_t> Gif = MakeGif(4, 2, std::vector<uint8_t>(8, 1), 2);

  // Builds the collection of `list` from the disk's folder "start".
  HarnessResult Build(
      const char* list, const std::function<void()>& after = [] {}) {
    // The run starts in "start", so tests write their files below that folder. `after` is called
    // inside the run, while FileList still holds what BuildCollection made; it is not reached when
    // the build itself ends the run.
    HarnessOptions options;
    options.Config.StartDir = Disk.Path() + "/start";
    return RunBody(options, [&] {
      SetUpDisplay();   // so that an entry opened can be shown
      std::strcpy(FileList.DirList, list);
      BuildCollection();
      after();
    });
  }
};

// Every usable directory takes an index, an empty one too; an entry is the base name, a zero
// byte and that index.
TEST_F(Collection, EntriesCarryTheIndexOfTheirDirectoryInTheTable) {
  Disk.Write("start/A/ONE.GIF", Gif);
  Disk.Write("start/EMPTY/notes.txt", "no picture");
  Disk.Write("start/B/SUNSET.GIF", Gif);
  // Of the five tokens, "missing" and the empty one take no index, so B gets 2 although it stands
  // fifth in the list. EMPTY keeps index 1 without contributing an entry.
  Build("A;missing;EMPTY;;B", [] {
    ASSERT_EQ(3, FileList.DirCount);
    EXPECT_STREQ("A", FileList.DirTable[0]);
    EXPECT_STREQ("EMPTY", FileList.DirTable[1]);
    EXPECT_STREQ("B", FileList.DirTable[2]);
    ASSERT_EQ(2, FileList.CollectionCount);
    // Compared by length, since a string comparison would stop at the zero byte and miss the index
    // after it: three letters, the zero and index 0 make five bytes.
    EXPECT_EQ(0, std::memcmp("ONE\0\0", FileList.Collection[0], 5));
    EXPECT_EQ(0, std::memcmp("SUNSET\0\2", FileList.Collection[1], 8));
    EXPECT_EQ(nullptr, FileList.Collection[2]);
  });
}

TEST_F(Collection, WithoutAListTheCurrentDirectoryIsTheOneEntryInDosForm) {
  Disk.Write("start/HERE.GIF", Gif);
  // Declared outside the run so that the drive prefix can be checked after it.
  std::string current;
  Build("", [&] {
    char here[256];
    DosCurrentDir(here, sizeof here);
    current = here;
    ASSERT_EQ(1, FileList.DirCount);
    EXPECT_EQ(current, FileList.DirTable[0]);
    EXPECT_EQ(current, FileList.StartDir);
    ASSERT_EQ(1, FileList.CollectionCount);
    EXPECT_STREQ("HERE", FileList.Collection[0]);
  });
  EXPECT_EQ("C:\\", current.substr(0, 3));
}

// Long host names come as their aliases, and each entry opens its own host file.
TEST_F(Collection, LongNamesAreListedByTheirAliasesAndOpenTheirOwnFiles) {
  // Picture i is i pixels wide, so the width read after opening an entry tells which host file it
  // led to.
  for (int i = 1; i <= 12; ++i)
    Disk.Write("start/pics/holiday picture " + std::to_string(i) + ".gif",
               MakeGif(i, 1, std::vector<uint8_t>(size_t(i), 1), 2));
  std::vector<std::string> names;
  std::set<int> widths;
  Build("pics", [&] {
    for (int16_t i = 0; i < FileList.CollectionCount; ++i) {
      names.emplace_back(FileList.Collection[i]);
      // Opening through the alias must reach the long-named file; two aliases leading to one file
      // would leave fewer than twelve widths in the set.
      EXPECT_EQ(GifResult::Ok, ShowEntry(FileList.Collection[i])) << names.back();
      widths.insert(CurrentInfo.ScreenWidth);
    }
  });
  ASSERT_EQ(12u, names.size());
  for (const std::string& name : names) {
    // Only five letters are compared because the tail's length can vary: one digit, as in
    // HOLIDA~1, leaves six letters, two digits leave five within the eight characters.
    EXPECT_EQ("HOLID", name.substr(0, 5)) << name;
    EXPECT_LE(name.size(), 8u) << name;
  }
  EXPECT_EQ(12u, widths.size()) << "twelve names, twelve different files";
}

TEST_F(Collection, SortIsByteWiseAndKeepsTheListOrderOfEqualNames) {
  Disk.Write("start/b/X.GIF", Gif);
  Disk.Write("start/b/_U.GIF", Gif);
  Disk.Write("start/a/X.GIF", Gif);
  Disk.Write("start/a/AB.GIF", Gif);
  Disk.Write("start/a/A.GIF", Gif);
  // With "b;a", b has index 0 and a has index 1, the reverse of their alphabetical order. The two
  // X entries must therefore come out as 0, then 1, which a sort that also compared directories by
  // name would turn round.
  Build("b;a", [] {
    SortByName();
    std::vector<std::pair<std::string, int>> sorted;
    for (int16_t i = 0; i < FileList.CollectionCount; ++i)
      sorted.emplace_back(FileList.Collection[i], DirIndexOf(FileList.Collection[i]));
    // The underscore (0x5F) follows the capitals in byte order but precedes the small letters, so
    // _U comes last here and would come first if names were folded to lower case.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"A", 1}, {"AB", 1}, {"X", 0}, {"X", 1}, {"_U", 0}}), sorted);
  });
}

TEST_F(Collection, NoFileInAnyDirectoryEndsWithNoFilesFound) {
  Disk.Write("start/EMPTY/notes.txt", "no picture");
  // Three ways to find nothing: a directory without a picture, a directory that does not exist,
  // and the current directory, which holds only the folder EMPTY.
  for (const char* list : {"EMPTY", "missing", ""}) {
    SCOPED_TRACE(list);
    HarnessResult run = Build(list, [] { ADD_FAILURE() << "the build returned"; });
    EXPECT_EQ(2, run.ExitCode);
    EXPECT_EQ("no files found\n", run.Stderr);
  }
}

// A BIOS without the 132-column mode a long list needs keeps the mode it had: the run ends as it
// ends for a mode it cannot set, back in text mode, rather than drawing 132-column rows on an
// 80-column screen.
TEST_F(Collection, ALongListOnABiosWithoutItsTextModeEndsTheRun) {
  struct Case {
    int Names;
    int Withheld;   // -1: none
    bool Ends;
  };
  // The two lengths need different modes: 151 names fail without 0x1C, whereas 276 names do not
  // miss it and fail without 0x1D.
  const Case cases[] = {{151, -1, false}, {151, 0x1C, true}, {276, 0x1C, false}, {276, 0x1D, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Names) + " names, mode " + std::to_string(c.Withheld) + " withheld");
    // A new folder for each case, so that the names of an earlier case do not lengthen the list.
    TempDir disk;
    for (int i = 0; i < c.Names; ++i) disk.Write("P" + std::to_string(i) + ".GIF", Gif);
    HarnessOptions options;
    options.Config.StartDir = disk.Path();
    // Stays false when the run ends inside BuildCollection, because the line that sets it is then
    // never reached.
    bool returned = false;
    HarnessResult run = RunBody(options, [&] {
      if (c.Withheld >= 0) VideoBiosWithhold(uint8_t(c.Withheld));
      SetUpDisplay();
      BuildCollection();
      returned = true;
    });
    EXPECT_EQ(!c.Ends, returned);
    // -1 is the exit code of a run whose body returned without ending the program.
    EXPECT_EQ(c.Ends ? 2 : -1, run.ExitCode);
    EXPECT_EQ(c.Ends ? "can't initialize video mode\n" : "", run.Stderr);
    EXPECT_TRUE(run.TextMode);
    if (c.Ends) {
      EXPECT_EQ(80u, run.Text.at(0).size()) << "the screen put back to 80 columns";
    }
  }
}

}   // namespace
