// DOS file services over a temporary host directory: path forms, case-insensitive lookup, 8.3
// aliases, directory searches, handles, the current directory and the trace.
#include "pc/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <functional>
#include <string>
#include <vector>

#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

class DosFiles : public ::testing::Test {
 protected:
  TempDir Dir;
  std::vector<std::string> Trace;

  void Start(const std::string& startDir) {
    PcConfig config;
    config.StartDir = startDir;
    FrontEnd front;
    front.Context = &Trace;
    front.Trace = CollectTrace;
    PcReset(config, front);
  }
  void Start() { Start(Dir.Path()); }

  // The whole file the DOS path names, or "<fail>" when it cannot be opened.
  static std::string ReadAll(const std::string& path) {
    uint16_t handle = 0;
    if (DosOpen(path.c_str(), handle) != DosOk) return "<fail>";
    std::string bytes;
    char buffer[7];   // small reads, so several calls are needed
    uint16_t done = 0;
    do {
      EXPECT_EQ(DosRead(handle, buffer, sizeof buffer, done), DosOk);
      bytes.append(buffer, done);
    } while (done == sizeof buffer);
    EXPECT_EQ(DosClose(handle), DosOk);
    return bytes;
  }

  // Every name a search of pattern returns, in order.
  static std::vector<std::string> FindAll(const std::string& pattern) {
    std::vector<std::string> names;
    DosFindData found;
    for (int16_t result = DosFindFirst(pattern.c_str(), 0, found); result == DosOk; result = DosFindNext(found))
      names.push_back(found.Name);
    return names;
  }

  static std::string CurrentDir() {
    char buffer[512];
    EXPECT_EQ(DosCurrentDir(buffer, sizeof buffer), DosOk);
    return buffer;
  }
};

DosFileId IdOfPath(const std::string& hostPath) {
  struct stat info;
  EXPECT_EQ(0, stat(hostPath.c_str(), &info)) << hostPath;
  return DosFileId{uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

// The host path written as an absolute DOS path: "C:" and the path with backslashes.
std::string DosAbsolute(const std::string& hostPath) {
  std::string result = "C:" + hostPath;
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

TEST_F(DosFiles, PathsInEveryFormReachTheFileWhateverTheCase) {
  Dir.Write("Sunset.gif", "sun");
  Dir.Write("pics/Beach.GIF", "beach");
  Dir.Write("pics/deep/Wave.gif", "wave");
  Start();
  struct Case {
    std::string Path;
    std::string Bytes;
  } cases[] = {
      {"Sunset.gif", "sun"},
      {"SUNSET.GIF", "sun"},
      {"sunset.gif", "sun"},
      {"PICS\\BEACH.GIF", "beach"},
      {"pics/beach.gif", "beach"},
      {"C:PICS\\Beach.GIF", "beach"},
      {"c:pics/DEEP\\wave.GIF", "wave"},
      {".\\pics\\..\\SUNSET.GIF", "sun"},
      {"pics\\\\deep\\.\\WAVE.GIF", "wave"},
      {DosAbsolute(Dir.Path()) + "\\SUNSET.GIF", "sun"},
      {Dir.Path() + "/pics/beach.gif", "beach"},   // a Linux absolute path
      {"D:\\SUNSET.GIF", "<fail>"},                // only drive C exists
      {"MISSING.GIF", "<fail>"},
      {"NODIR\\SUNSET.GIF", "<fail>"},
      {"SUNSET.GIF\\BEACH.GIF", "<fail>"},   // a file is no directory
      {"PICS", "<fail>"},                    // a directory is no file
      {"PICS\\", "<fail>"},
      {"*.GIF", "<fail>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(ReadAll(c.Path), c.Bytes);
  }
  EXPECT_EQ(DosQuery().OpenFiles, 0);
}

TEST_F(DosFiles, OpenFailuresGiveDosErrorCodes) {
  Dir.Write("pics/a.gif", "a");
  Start();
  struct Case {
    const char* Path;
    int16_t Result;
  } cases[] = {
      {"MISSING.GIF", DosFileNotFound},
      {"NODIR\\A.GIF", DosPathNotFound},
      {"E:A.GIF", DosPathNotFound},
      {"PICS", DosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    uint16_t handle = 0;
    EXPECT_EQ(DosOpen(c.Path, handle), c.Result);
  }
}

TEST_F(DosFiles, LongHostNamesGetUniqueAliasesThatOpenAndDeleteTheirOwnFile) {
  Dir.Write("beach party.gif", "first");
  Dir.Write("beach party 2.gif", "second");
  Start();
  // host order: "beach party 2.gif" sorts before "beach party.gif"
  ASSERT_EQ(FindAll("*.GIF"), (std::vector<std::string>{"BEACHP~1.GIF", "BEACHP~2.GIF"}));
  EXPECT_EQ(ReadAll("BEACHP~1.GIF"), "second");
  EXPECT_EQ(ReadAll("beachp~2.gif"), "first");
  EXPECT_EQ(ReadAll("BEACH PARTY.GIF"), "first");   // the long name itself, in another case

  EXPECT_EQ(DosDelete("BEACHP~1.GIF"), DosOk);
  EXPECT_FALSE(Dir.Exists("beach party 2.gif"));
  EXPECT_TRUE(Dir.Exists("beach party.gif"));
  // The alias of the remaining file does not move up into the freed name.
  EXPECT_EQ(ReadAll("BEACHP~2.GIF"), "first");
  EXPECT_EQ(ReadAll("BEACHP~1.GIF"), "<fail>");
  EXPECT_EQ(FindAll("*.GIF"), (std::vector<std::string>{"BEACHP~2.GIF"}));
}

TEST_F(DosFiles, HostNamesBecomeEightThreeNames) {
  struct Case {
    const char* Host;
    const char* Dos;
  } cases[] = {
      {"ok.gif", "OK.GIF"},
      {"Mixed.Gif", "MIXED.GIF"},
      {"a~b_c$.x-1", "A~B_C$.X-1"},
      {"sunsetbeach.gif", "SUNSET~1.GIF"},   // base too long
      {"a.b.gif", "AB~1.GIF"},               // several dots: the last one starts the extension
      {"my pic.jpeg", "MYPIC~1.JPE"},        // space dropped, extension cut to 3
      {"readme_first", "README~1"},
      {"plus+sign.gif", "PLUS_S~1.GIF"},   // characters DOS refuses become "_"
      {"name.", "NAME~1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Host);
    TempDir dir;
    dir.Write(c.Host, "x");
    Start(dir.Path());
    EXPECT_EQ(FindAll("*"), std::vector<std::string>{c.Dos});
    EXPECT_EQ(ReadAll(c.Dos), "x");
  }
}

TEST_F(DosFiles, NamesThatDifferOnlyInCaseStayApart) {
  Dir.Write("X.GIF", "upper");
  Dir.Write("x.gif", "lower");
  Start();
  ASSERT_EQ(FindAll("*.GIF"), (std::vector<std::string>{"X.GIF", "X~1.GIF"}));
  EXPECT_EQ(ReadAll("X.GIF"), "upper");
  EXPECT_EQ(ReadAll("X~1.GIF"), "lower");
  EXPECT_EQ(ReadAll("x.gif"), "lower");   // the exact host name comes first
}

TEST_F(DosFiles, SearchReturnsOrdinaryFilesOnlyInHostOrder) {
  Dir.Write("b.gif", "bb");
  Dir.Write("A.GIF", "a");
  Dir.Write("c.Gif", "ccc");
  Dir.Write(".hidden.gif", "h");
  Dir.Write("dir.gif/inside.gif", "d");   // a directory that matches the pattern
  Dir.Write("notes.txt", "n");
  Start();
  DosFindData found;
  std::vector<std::pair<std::string, uint8_t>> seen;
  for (int16_t result = DosFindFirst("*.GIF", 0, found); result == DosOk; result = DosFindNext(found))
    seen.emplace_back(found.Name, found.Attribute);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint8_t>>{{"A.GIF", 0x20}, {"B.GIF", 0x20}, {"C.GIF", 0x20}}));
  EXPECT_EQ(DosFindNext(found), DosNoMoreFiles);
  EXPECT_EQ(DosQuery().Searches, 0);
}

// A directory is read again whenever an entry was made, removed or renamed since the last search,
// however soon after it: each search sees what the directory holds, each file under its identity.
TEST_F(DosFiles, ASearchAgainSeesEveryChangeToTheDirectory) {
  Dir.Write("a.gif", "a");
  Dir.Write("b.gif", "b");
  Start();
  using Names = std::vector<std::string>;
  ASSERT_EQ(FindAll("*.GIF"), (Names{"A.GIF", "B.GIF"}));
  EXPECT_EQ(FindAll("*.GIF"), (Names{"A.GIF", "B.GIF"}));   // unchanged: the same listing
  struct Case {
    const char* What;
    std::function<void()> Change;
    Names Found;
  } cases[] = {
      {"a file made", [&] { Dir.Write("c.gif", "c"); }, {"A.GIF", "B.GIF", "C.GIF"}},
      {"a file removed", [&] { ASSERT_EQ(0, unlink((Dir.Path() + "/a.gif").c_str())); }, {"B.GIF", "C.GIF"}},
      {"a file renamed",
       [&] { ASSERT_EQ(0, rename((Dir.Path() + "/b.gif").c_str(), (Dir.Path() + "/d.gif").c_str())); },
       {"C.GIF", "D.GIF"}},
  };
  for (const Case& c : cases) {
    c.Change();
    EXPECT_EQ(FindAll("*.GIF"), c.Found) << c.What;
  }
  // a file replaced under its name: the search names the new file
  std::string replacement = Dir.Write("new.tmp", "n");
  ASSERT_EQ(0, rename(replacement.c_str(), (Dir.Path() + "/c.gif").c_str()));
  DosFindData found;
  ASSERT_EQ(DosFindFirst("C.GIF", 0, found), DosOk);
  EXPECT_EQ(found.Id, IdOfPath(Dir.Path() + "/c.gif"));
}

// A link is looked at to know what it leads to: one to a file is listed as that file (under its
// identity), one to a directory only when directories are asked for, a dangling one not at all.
TEST_F(DosFiles, LinksAreListedAsWhatTheyLeadTo) {
  const std::string target = Dir.Write("real.gif", "r");
  Dir.Write("pics/inside.gif", "i");
  ASSERT_EQ(0, symlink(target.c_str(), (Dir.Path() + "/link.gif").c_str()));
  ASSERT_EQ(0, symlink((Dir.Path() + "/pics").c_str(), (Dir.Path() + "/dirlink.gif").c_str()));
  ASSERT_EQ(0, symlink((Dir.Path() + "/gone").c_str(), (Dir.Path() + "/dangling.gif").c_str()));
  Start();
  std::vector<std::pair<std::string, uint8_t>> seen;
  DosFindData found;
  for (int16_t result = DosFindFirst("*.GIF", 0x10, found); result == DosOk; result = DosFindNext(found)) {
    seen.emplace_back(found.Name, found.Attribute);
    if (std::string(found.Name) == "LINK.GIF") {
      EXPECT_EQ(found.Id, IdOfPath(target));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint8_t>>{
                      {"DIRLINK.GIF", 0x10}, {"LINK.GIF", 0x20}, {"REAL.GIF", 0x20}}));
  EXPECT_EQ(FindAll("*.GIF"), (std::vector<std::string>{"LINK.GIF", "REAL.GIF"}));
}

TEST_F(DosFiles, WildcardPatternsMatchAsDosDoes) {
  for (const char* name : {"a.gif", "ab.gif", "notes.txt", "readme", "pics/sub.gif"}) Dir.Write(name, "x");
  Start();
  using Names = std::vector<std::string>;
  struct Case {
    const char* Pattern;
    Names Found;
  } cases[] = {
      {"*.GIF", {"A.GIF", "AB.GIF"}},
      {"*.gif", {"A.GIF", "AB.GIF"}},
      {"?.GIF", {"A.GIF"}},
      {"??.GIF", {"A.GIF", "AB.GIF"}},   // "?" also matches the end of the name
      {"*", {"A.GIF", "AB.GIF", "NOTES.TXT", "README"}},
      {"*.*", {"A.GIF", "AB.GIF", "NOTES.TXT", "README"}},
      {"README", {"README"}},
      {"NOTES", {}},   // no dot: no extension
      {"N*.T?T", {"NOTES.TXT"}},
      {"PICS\\*.GIF", {"SUB.GIF"}},
      {"C:pics/*.GIF", {"SUB.GIF"}},
      {"PICS\\", {}},
      {"NODIR\\*.GIF", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EQ(FindAll(c.Pattern), c.Found);
  }
  DosFindData found;
  EXPECT_EQ(DosFindFirst("NODIR\\*.GIF", 0, found), DosPathNotFound);
  EXPECT_EQ(DosFindFirst("*.BMP", 0, found), DosNoMoreFiles);
}

TEST_F(DosFiles, AbandonedSearchesDoNotRunOutOfSlots) {
  Dir.Write("a.gif", "a");
  Dir.Write("b.gif", "b");
  Start();
  std::vector<DosFindData> areas(50);
  for (DosFindData& area : areas) ASSERT_EQ(DosFindFirst("*.GIF", 0, area), DosOk);
  DosFindData fresh;
  ASSERT_EQ(DosFindFirst("*.GIF", 0, fresh), DosOk);
  EXPECT_STREQ(fresh.Name, "A.GIF");
  ASSERT_EQ(DosFindNext(fresh), DosOk);
  EXPECT_STREQ(fresh.Name, "B.GIF");
  EXPECT_EQ(DosFindNext(fresh), DosNoMoreFiles);
}

TEST_F(DosFiles, SearchesOfSeparateAreasDoNotDisturbEachOther) {
  Dir.Write("one/a.gif", "a");
  Dir.Write("one/b.gif", "b");
  Dir.Write("two/x.gif", "x");
  Dir.Write("two/y.gif", "y");
  Start();
  DosFindData first, second;
  ASSERT_EQ(DosFindFirst("ONE\\*.GIF", 0, first), DosOk);
  ASSERT_EQ(DosFindNext(first), DosOk);
  EXPECT_EQ(DosFindNext(first), DosNoMoreFiles);
  ASSERT_EQ(DosFindFirst("TWO\\*.GIF", 0, second), DosOk);   // may take the slot first had
  EXPECT_STREQ(second.Name, "X.GIF");
  ASSERT_EQ(DosFindFirst("ONE\\*.GIF", 0, first), DosOk);   // first's area starts anew
  EXPECT_STREQ(first.Name, "A.GIF");
  ASSERT_EQ(DosFindNext(second), DosOk);
  EXPECT_STREQ(second.Name, "Y.GIF");
  ASSERT_EQ(DosFindNext(first), DosOk);
  EXPECT_STREQ(first.Name, "B.GIF");

  // an area whose search was pushed out by newer ones ends instead of showing their names
  DosFindData stale;
  ASSERT_EQ(DosFindFirst("TWO\\*.GIF", 0, stale), DosOk);
  std::vector<DosFindData> newer(20);
  for (DosFindData& area : newer) ASSERT_EQ(DosFindFirst("ONE\\*.GIF", 0, area), DosOk);
  EXPECT_EQ(DosFindNext(stale), DosNoMoreFiles);
}

TEST_F(DosFiles, CurrentDirectoryIsInDosFormAndLeadsBackToItself) {
  Dir.Write("pics/Sub/a.gif", "a");
  Start(Dir.Path() + "/pics");
  std::string start = CurrentDir();
  EXPECT_EQ(start.substr(0, 3), "C:\\");
  EXPECT_EQ(start.substr(start.size() - 5), "\\PICS");

  struct Case {
    const char* Path;
    int16_t Result;
    const char* Ends;   // what the current directory then ends with
  } cases[] = {
      {"sub", DosOk, "\\PICS\\SUB"},         {"..", DosOk, "\\PICS"},
      {"SUB\\", DosOk, "\\PICS\\SUB"},       {"c:..\\..\\pics/sub\\..", DosOk, "\\PICS"},
      {"NOSUCH", DosPathNotFound, "\\PICS"}, {"SUB\\A.GIF", DosPathNotFound, "\\PICS"},
      {"D:\\", DosPathNotFound, "\\PICS"},   {"", DosPathNotFound, "\\PICS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DosChangeDir(c.Path), c.Result);
    std::string now = CurrentDir();
    EXPECT_EQ(now.substr(now.size() - std::string(c.Ends).size()), c.Ends);
  }

  ASSERT_EQ(DosChangeDir("C:\\"), DosOk);
  EXPECT_EQ(CurrentDir(), "C:\\");
  ASSERT_EQ(DosChangeDir(".."), DosOk);   // the root has no parent
  EXPECT_EQ(CurrentDir(), "C:\\");
  // The text, even upper-cased as the picker does, joins with "\" and a name.
  std::string upper = start;
  for (char& c : upper) c = char(toupper(c));
  EXPECT_EQ(ReadAll(upper + "\\SUB\\A.GIF"), "a");
  ASSERT_EQ(DosChangeDir(upper.c_str()), DosOk);
  EXPECT_EQ(CurrentDir(), start);
}

TEST_F(DosFiles, CurrentDirectoryRefusesABufferTooSmall) {
  Start();
  std::string full = CurrentDir();
  std::vector<char> buffer(full.size(), 'x');   // one byte short of the terminating zero
  EXPECT_EQ(DosCurrentDir(buffer.data(), uint16_t(buffer.size())), DosBufferTooSmall);
  EXPECT_EQ(buffer.back(), 0);
  buffer.resize(full.size() + 1);
  EXPECT_EQ(DosCurrentDir(buffer.data(), uint16_t(buffer.size())), DosOk);
  EXPECT_EQ(std::string(buffer.data()), full);
}

TEST_F(DosFiles, SeekMovesWithinTheFileAndGivesItsLength) {
  Dir.Write("data.bin", "0123456789");
  Start();
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("DATA.BIN", handle), DosOk);
  EXPECT_EQ(handle, 5);
  uint32_t position = 99;
  EXPECT_EQ(DosSeek(handle, 2, 0, position), DosOk);
  EXPECT_EQ(position, 10u);
  EXPECT_EQ(DosSeek(handle, 0, 3, position), DosOk);
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(DosSeek(handle, 1, 4, position), DosOk);
  EXPECT_EQ(position, 7u);
  EXPECT_EQ(DosSeek(handle, 2, -2, position), DosOk);
  EXPECT_EQ(position, 8u);
  char bytes[8] = {};
  uint16_t done = 0;
  EXPECT_EQ(DosRead(handle, bytes, sizeof bytes, done), DosOk);
  EXPECT_EQ(std::string(bytes, done), "89");   // a read at the end comes back short
  EXPECT_EQ(DosRead(handle, bytes, sizeof bytes, done), DosOk);
  EXPECT_EQ(done, 0);

  EXPECT_EQ(DosSeek(handle, 0, -1, position), DosSeekError);
  EXPECT_EQ(DosSeek(handle, 3, 0, position), DosInvalidFunction);
  EXPECT_EQ(DosSeek(handle, 1, 0, position), DosOk);
  EXPECT_EQ(position, 10u);   // the refused seeks left the position alone
  EXPECT_EQ(DosClose(handle), DosOk);
}

TEST_F(DosFiles, HandlesAreCountedClosedOnceAndLimited) {
  Dir.Write("a.gif", "a");
  Start();
  std::vector<uint16_t> handles;
  uint16_t handle = 0;
  while (DosOpen("A.GIF", handle) == DosOk) handles.push_back(handle);
  EXPECT_EQ(DosOpen("A.GIF", handle), DosTooManyFiles);
  ASSERT_EQ(handles.size(), 15u);   // handles 5 to 19
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(DosQuery().OpenFiles, 15);
  for (uint16_t h : handles) EXPECT_EQ(DosClose(h), DosOk);
  EXPECT_EQ(DosQuery().OpenFiles, 0);

  char byte;
  uint16_t done = 7;
  uint32_t position;
  for (uint16_t bad : {uint16_t(0), uint16_t(4), uint16_t(5), uint16_t(20), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(DosClose(bad), DosBadHandle);
    EXPECT_EQ(DosRead(bad, &byte, 1, done), DosBadHandle);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(DosSeek(bad, 0, 0, position), DosBadHandle);
  }
}

TEST_F(DosFiles, ResetClosesWhatThePreviousRunLeftOpen) {
  Dir.Write("a.gif", "a");
  Start();
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("A.GIF", handle), DosOk);
  Start();
  EXPECT_EQ(DosQuery().OpenFiles, 0);
  EXPECT_EQ(DosOpen("A.GIF", handle), DosOk);
  EXPECT_EQ(handle, 5);
}

TEST_F(DosFiles, DeleteRemovesOnlyFilesAndTracesThePathAsGiven) {
  Dir.Write("Old.gif", "o");
  Dir.Write("keep/k.gif", "k");
  Start();
  EXPECT_EQ(DosDelete("C:OLD.GIF"), DosOk);
  EXPECT_FALSE(Dir.Exists("Old.gif"));
  EXPECT_EQ(DosDelete("OLD.GIF"), DosFileNotFound);
  EXPECT_EQ(DosDelete("KEEP"), DosAccessDenied);
  EXPECT_TRUE(Dir.Exists("keep/k.gif"));
  uint16_t handle;
  DosOpen("keep\\K.GIF", handle);
  DosClose(handle);
  DosOpen("NONE.GIF", handle);
  EXPECT_EQ(Trace, (std::vector<std::string>{"delete C:OLD.GIF", "delete OLD.GIF fail", "delete KEEP fail",
                                             "open keep\\K.GIF ok", "open NONE.GIF fail"}));
}

// A file without any write permission bit is read-only, and DOS refuses to delete it, whoever
// runs the PC; a search still lists it.
TEST_F(DosFiles, ReadOnlyFilesAreListedButNotDeleted) {
  std::string locked = Dir.Write("LOCKED.GIF", "l");
  Dir.Write("OPEN.GIF", "o");
  ASSERT_EQ(0, chmod(locked.c_str(), 0444));
  Start();
  DosFindData found;
  ASSERT_EQ(DosFindFirst("LOCKED.GIF", 0, found), DosOk);
  EXPECT_EQ(found.Id, IdOfPath(locked));
  EXPECT_EQ(DosDelete("LOCKED.GIF"), DosAccessDenied);
  DosFileId seen;
  ASSERT_EQ(DosPathIdentity("LOCKED.GIF", seen), DosOk);
  EXPECT_EQ(DosDeleteFile("LOCKED.GIF", seen), DosAccessDenied);
  EXPECT_EQ(Dir.Read("LOCKED.GIF"), "l");
  EXPECT_EQ(Trace, (std::vector<std::string>{"delete LOCKED.GIF fail", "delete LOCKED.GIF fail"}));
}

// A delete of a known file removes what the path names only while it is that file: the file an
// open handle read, or the one a search listed; a file put in its place, or a path that now
// leads elsewhere, is left alone.
TEST_F(DosFiles, DeleteOfAKnownFileRemovesThatFileOnly) {
  Dir.Write("a.gif", "a");
  Dir.Write("b.gif", "b");
  Start();
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("A.GIF", handle), DosOk);
  DosFileId opened;
  ASSERT_EQ(DosFileIdentity(handle, opened), DosOk);
  DosClose(handle);
  DosFindData found;
  ASSERT_EQ(DosFindFirst("B.GIF", 0, found), DosOk);
  EXPECT_EQ(found.Id, IdOfPath(Dir.Path() + "/b.gif"));
  EXPECT_NE(found.Id, opened);

  EXPECT_EQ(DosDeleteFile("B.GIF", opened), DosFileNotFound) << "another file's identity";
  ASSERT_EQ(0, rename((Dir.Path() + "/b.gif").c_str(), (Dir.Path() + "/a.gif").c_str()));   // b replaces a
  EXPECT_EQ(DosDeleteFile("A.GIF", opened), DosFileNotFound) << "the path leads to another file now";
  EXPECT_EQ(Dir.Read("a.gif"), "b");
  EXPECT_EQ(DosDeleteFile("A.GIF", found.Id), DosFileNotFound) << "a search tells the node, not the file as seen";
  DosFileId seen;
  ASSERT_EQ(DosPathIdentity("A.GIF", seen), DosOk);
  EXPECT_TRUE(seen.SameNode(found.Id));
  EXPECT_EQ(DosDeleteFile("A.GIF", seen), DosOk) << "the file b.gif was listed as, by its new name";
  EXPECT_FALSE(Dir.Exists("a.gif"));
  EXPECT_EQ(Trace.back(), "delete A.GIF");
  EXPECT_EQ(Trace[Trace.size() - 2], "delete A.GIF fail");
}

void MakeAgain(TempDir& dir) { dir.SaveAgainUnderTheSameInode("a.gif", "new"); }

// A file seen (opened, or looked at by its path) is that file only as it was seen: one made again
// under its name, though the host gave it the same inode number, one written over in place with
// bytes of the same length, one given a second name, one renamed onto the name are other files to
// a delete, which removes nothing. Left as it was seen, the file is deleted.
TEST_F(DosFiles, AFileSeenIsNotOneMadeAgainOrChangedUnderItsName) {
  struct Change {
    const char* Name;
    void (*Make)(TempDir& dir);
    bool SameInode;   // the host gives the changed file the inode number the seen one had
  };
  const Change changes[] = {
      {"removed and made again", MakeAgain, true},
      {"written over in place", [](TempDir& dir) { dir.Write("a.gif", "new"); }, true},
      {"given a second name",
       [](TempDir& dir) { link((dir.Path() + "/a.gif").c_str(), (dir.Path() + "/b.gif").c_str()); }, true},
      {"another file renamed onto it",
       [](TempDir& dir) { rename(dir.Write("c.gif", "new").c_str(), (dir.Path() + "/a.gif").c_str()); }, false},
      {"left as it was", [](TempDir&) {}, true},
  };
  for (const Change& change : changes) {
    for (bool opened : {true, false}) {
      SCOPED_TRACE(std::string(change.Name) + (opened ? ", seen by an open handle" : ", seen by its path"));
      TempDir dir;
      DosFileId seen;
      // Made afresh until the change gives the inode number it is meant to: another process may
      // take a freed number first.
      for (int tries = 0; tries < 100; ++tries) {
        dir.Write("a.gif", "old");
        dir.PassFileSystemTick();
        Start(dir.Path());
        if (opened) {
          uint16_t handle = 0;
          ASSERT_EQ(DosOpen("A.GIF", handle), DosOk);
          ASSERT_EQ(DosFileIdentity(handle, seen), DosOk);
          DosClose(handle);
        } else {
          ASSERT_EQ(DosPathIdentity("A.GIF", seen), DosOk);
        }
        change.Make(dir);
        if (IdOfPath(dir.Path() + "/a.gif").SameNode(seen) == change.SameInode) break;
        unlink((dir.Path() + "/b.gif").c_str());
      }
      ASSERT_EQ(change.SameInode, IdOfPath(dir.Path() + "/a.gif").SameNode(seen)) << "the case as meant";
      const bool unchanged = std::string(change.Name) == "left as it was";
      EXPECT_EQ(DosDeleteFile("A.GIF", seen), unchanged ? DosOk : DosFileNotFound);
      EXPECT_EQ(dir.Exists("a.gif"), !unchanged);
      if (!unchanged) {
        EXPECT_EQ(dir.Read("a.gif"), change.Name == changes[2].Name ? "old" : "new");
      }
    }
  }
}

// Every entry keeps the one DOS name it was given, and that name leads to it alone: entries that
// differ only in case, an alias and a file made later under the alias's spelling, two folders
// that differ only in case (the current one's DOS form, upper-cased, still leads into it), and a
// name whose file is gone, which a new file under that name does not inherit.
TEST_F(DosFiles, EachDosNameLeadsToTheEntryItWasGivenTo) {
  Dir.Write("holiday picture.gif", "holiday");
  Dir.Write("beach party.gif", "beach");
  Dir.Write("pics/one.gif", "lower");
  Dir.Write("PICS/one.gif", "upper");
  Start(Dir.Path() + "/pics");
  std::string current = CurrentDir();
  for (char& c : current) c = char(toupper(c));
  EXPECT_EQ(ReadAll(current + "\\ONE.GIF"), "lower") << current;
  ASSERT_EQ(DosChangeDir(".."), DosOk);
  EXPECT_EQ(FindAll("*.GIF"), (std::vector<std::string>{"BEACHP~1.GIF", "HOLIDA~1.GIF"}));
  Dir.Write("HOLIDA~1.GIF", "newcomer");
  EXPECT_EQ(ReadAll("HOLIDA~1.GIF"), "holiday") << "the alias, not the later file of that spelling";
  EXPECT_EQ(FindAll("*.GIF"), (std::vector<std::string>{"HOLIDA~2.GIF", "BEACHP~1.GIF", "HOLIDA~1.GIF"}));
  EXPECT_EQ(ReadAll("HOLIDA~2.GIF"), "newcomer");
  ASSERT_EQ(DosDelete("BEACHP~1.GIF"), DosOk);
  Dir.Write("BEACHP~1.GIF", "reborn");
  EXPECT_EQ(ReadAll("BEACHP~1.GIF"), "<fail>") << "a name once given is not given again";
  EXPECT_EQ(FindAll("BEACHP*.GIF"), (std::vector<std::string>{"BEACHP~2.GIF"}));
}

// An open tries the entry a name most likely is before anything else is asked: a name that
// leads elsewhere (an alias, a case twin) still reaches its file, and a spelling that found no
// file is given no DOS name, so a file made later under it has that name.
TEST_F(DosFiles, AnOpenThatFindsNothingNamesNothing) {
  Dir.Write("holiday picture.gif", "holiday");
  Dir.Write("Sunset.gif", "sun");
  Start();
  EXPECT_EQ(FindAll("*.GIF"), (std::vector<std::string>{"SUNSET.GIF", "HOLIDA~1.GIF"}));
  EXPECT_EQ(ReadAll("holida~1.gif"), "holiday") << "an alias typed in small letters";
  EXPECT_EQ(ReadAll("sunset.gif"), "sun");
  EXPECT_EQ(ReadAll("later.gif"), "<fail>");
  Dir.Write("LATER.GIF", "later");
  EXPECT_EQ(ReadAll("LATER.GIF"), "later") << "the spelling that found nothing was given no name";
  EXPECT_EQ(ReadAll("later.gif"), "later");
  EXPECT_EQ(DosQuery().OpenFiles, 0);
}

void CollectError(void* context, const char* text, size_t length) {
  static_cast<std::string*>(context)->append(text, length);
}

TEST_F(DosFiles, StandardErrorGoesToTheFrontEndAndFilesAreReadOnly) {
  Dir.Write("a.gif", "a");
  std::string errors;
  PcConfig config;
  config.StartDir = Dir.Path();
  FrontEnd front;
  front.Context = &errors;
  front.ErrorOutput = CollectError;
  PcReset(config, front);
  EXPECT_EQ(DosWrite(2, "no files found\n", 15), DosOk);
  EXPECT_EQ(errors, "no files found\n");
  uint16_t handle = 0;
  ASSERT_EQ(DosOpen("A.GIF", handle), DosOk);
  EXPECT_EQ(DosWrite(handle, "x", 1), DosAccessDenied);
  EXPECT_EQ(DosWrite(17, "x", 1), DosBadHandle);
  EXPECT_EQ(Dir.Read("a.gif"), "a");
}

TEST_F(DosFiles, EmsDeviceNameSitsAtTheVectorSegmentOnlyWhenEmsIsThere) {
  for (uint32_t emsKb : {4096u, 0u}) {
    SCOPED_TRACE(emsKb);
    PcConfig config;
    config.StartDir = Dir.Path();
    config.EmsKb = emsKb;
    PcReset(config);
    FarAddress vector = DosGetVector(0x67);
    EXPECT_LT(Linear(vector.Segment, 0x12), 0xA0000u);   // conventional memory
    char name[9] = {};
    FarReadBlock(reinterpret_cast<uint8_t*>(name), vector.Segment, 0x000A, 8);
    EXPECT_EQ(std::string(name) == "EMMXXXX0", emsKb != 0);
  }
}

}   // namespace
