// A delete while another program changes the folder: whatever it does at the moments a delete
// could be caught between two steps, the file removed is the file that was seen, and every other
// file, the one put in its place included, stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using Change = std::function<void(TempDir& dir)>;

// What the other program does at each step of the delete.
struct Changes {
  TempDir* Dir = nullptr;
  std::map<DosDeleteStep, Change> At;
};

void OnDeleteStep(void* context, const char*, DosDeleteStep step) {
  Changes& changes = *static_cast<Changes*>(context);
  auto found = changes.At.find(step);
  if (found != changes.At.end()) found->second(*changes.Dir);
}

void SaveOnto(TempDir& dir, const char* bytes) {
  const std::string saved = dir.Write("saved.tmp", bytes);
  ASSERT_EQ(0, rename(saved.c_str(), (dir.Path() + "/a.gif").c_str()));
}

// Every file of the folder by its bytes: name -> bytes.
std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& [name, sum] : dir.Listing())
    if (sum != "dir") contents[name] = dir.Read(name);
  return contents;
}

// A PC started in folder, on a file system with renames that never replace an entry or (as some
// network and FUSE file systems) without them: a delete keeps every file another program puts in
// its way on either.
void StartPcIn(const std::string& folder, bool noReplaceRenames, const FrontEnd& front = FrontEnd{}) {
  PcConfig config;
  config.StartDir = folder;
  PcReset(config, front);
  if (!noReplaceRenames) DosWithoutNoReplaceRenames();
}

const char* FileSystemName(bool noReplaceRenames) {
  return noReplaceRenames ? "renames that never replace" : "plain renames only";
}

TEST(DosDeleteRace, RemovesTheFileSeenAndNothingPutInItsPlace) {
  struct Case {
    const char* Name;
    DosDeleteStep Step;
    Change Make;
    bool Deleted;                      // the file seen is gone
    std::multiset<std::string> Left;   // the bytes of every file left in the folder
    const char* TheirsAt = "a.gif";    // where the other program's file is afterwards
  };
  const Case cases[] = {
      {"nothing changes", DosDeleteStep::Checked, [](TempDir&) {}, true, {"other"}},
      {"another picture renamed onto the name",
       DosDeleteStep::Checked,
       [](TempDir& dir) { SaveOnto(dir, "theirs"); },
       false,
       {"theirs", "other"}},
      {"the file removed and another saved under the name",
       DosDeleteStep::Checked,
       [](TempDir& dir) {
         unlink((dir.Path() + "/a.gif").c_str());
         dir.Write("a.gif", "theirs");
       },
       false,
       {"theirs", "other"}},
      {"the file removed",
       DosDeleteStep::Checked,
       [](TempDir& dir) { unlink((dir.Path() + "/a.gif").c_str()); },
       false,
       {"other"}},
      {"the file made read-only",
       DosDeleteStep::Checked,
       [](TempDir& dir) { chmod((dir.Path() + "/a.gif").c_str(), 0444); },
       false,
       {"seen", "other"}},
      {"a new picture saved under the name while the file is aside",
       DosDeleteStep::MovedAside,
       [](TempDir& dir) { dir.Write("a.gif", "theirs"); },
       true,
       {"theirs", "other"}},
      {"the file replaced by a folder",
       DosDeleteStep::Checked,
       [](TempDir& dir) {
         unlink((dir.Path() + "/a.gif").c_str());
         dir.Write("a.gif/inside", "theirs");
       },
       false,
       {"theirs", "other"},
       "a.gif/inside"},
  };
  for (bool noReplaceRenames : {true, false}) {
    SCOPED_TRACE(FileSystemName(noReplaceRenames));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      TempDir dir;
      dir.Write("a.gif", "seen");
      dir.Write("b.gif", "other");
      StartPcIn(dir.Path(), noReplaceRenames);
      DosFileId seen;
      ASSERT_EQ(DosPathIdentity("A.GIF", seen), DosOk);
      Changes changes{&dir, {{c.Step, c.Make}}};
      DosSetDeleteHook(OnDeleteStep, &changes);
      const int16_t result = DosDeleteFile("A.GIF", seen);
      DosSetDeleteHook(nullptr, nullptr);
      EXPECT_EQ(result == DosOk, c.Deleted);
      std::multiset<std::string> left;
      for (const auto& [name, bytes] : Contents(dir)) left.insert(bytes);
      EXPECT_EQ(left, c.Left);
      if (c.Left.count("theirs")) {
        EXPECT_EQ(dir.Read(c.TheirsAt), "theirs") << "theirs under its name";
      }
    }
  }
}

// When the file moved aside turns out to be another program's and the name has been taken again
// meanwhile, both files stay: the other program's one under a name of the folder, which the trace
// gives.
TEST(DosDeleteRace, KeepsBothWhenTheNameIsTakenBeforeAFileCanGoBack) {
  for (bool noReplaceRenames : {true, false}) {
    SCOPED_TRACE(FileSystemName(noReplaceRenames));
    TempDir dir;
    dir.Write("a.gif", "seen");
    std::vector<std::string> trace;
    FrontEnd front;
    front.Context = &trace;
    front.Trace = CollectTrace;
    StartPcIn(dir.Path(), noReplaceRenames, front);
    DosFileId seen;
    ASSERT_EQ(DosPathIdentity("A.GIF", seen), DosOk);
    Changes changes{&dir,
                    {{DosDeleteStep::Checked, [](TempDir& d) { SaveOnto(d, "theirs"); }},
                     {DosDeleteStep::MovedAside, [](TempDir& d) { d.Write("a.gif", "newest"); }}}};
    DosSetDeleteHook(OnDeleteStep, &changes);
    EXPECT_NE(DosDeleteFile("A.GIF", seen), DosOk);
    DosSetDeleteHook(nullptr, nullptr);
    EXPECT_EQ(dir.Read("a.gif"), "newest");
    std::multiset<std::string> left;
    for (const auto& [name, bytes] : Contents(dir)) left.insert(bytes);
    EXPECT_EQ(left, (std::multiset<std::string>{"theirs", "newest"}));
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].rfind("kept " + dir.Path() + "/a.gif as viewer-kept-", 0), 0u) << trace[0];
    EXPECT_EQ(dir.Read(trace[0].substr(trace[0].rfind(' ') + 1)), "theirs") << "the name the trace gives";
    EXPECT_EQ(trace[1], "delete A.GIF fail");
  }
}

// A picture that is a symbolic link: the delete removes the link the folder shows, never the file
// it leads to elsewhere; a link that leads nowhere is no file to delete.
TEST(DosDeleteRace, ALinkIsRemovedAndWhatItLeadsToStays) {
  TempDir dir, elsewhere;
  const std::string target = elsewhere.Write("photo.gif", "photo");
  ASSERT_EQ(0, symlink(target.c_str(), (dir.Path() + "/a.gif").c_str()));
  ASSERT_EQ(0, symlink((dir.Path() + "/none.gif").c_str(), (dir.Path() + "/b.gif").c_str()));
  PcConfig config;
  config.StartDir = dir.Path();
  PcReset(config, FrontEnd{});
  DosFileId seen;
  ASSERT_EQ(DosPathIdentity("A.GIF", seen), DosOk);
  EXPECT_EQ(DosDeleteFile("A.GIF", seen), DosOk);
  struct stat info;
  EXPECT_NE(0, lstat((dir.Path() + "/a.gif").c_str(), &info));
  EXPECT_EQ(elsewhere.Read("photo.gif"), "photo");
  EXPECT_NE(DosDelete("B.GIF"), DosOk);
  EXPECT_EQ(0, lstat((dir.Path() + "/b.gif").c_str(), &info)) << "the dangling link stays";
}

}   // namespace

// Host names DOS cannot spell as they are (a trailing dot or space, bytes outside DOS names,
// wildcards, a backslash, names that differ only in case): each listed name, looked at and
// deleted, removes the file it was listed for and no other.
TEST(DosDeleteRace, EachListedNameDeletesItsOwnFileOnly) {
  const char* names[] = {"a.gif.",
                         "b .gif",
                         "c\xe9.gif",
                         "d*.gif",
                         "e?.gif",
                         "f\\g.gif",
                         " h.gif",
                         "i..gif",
                         "J.GIF",
                         "j.gif",
                         "k.gif ",
                         "long name one.gif",
                         "long name two.gif",
                         "l;m.gif",
                         "n+o.gif",
                         "p[1].gif"};
  TempDir dir;
  for (const char* name : names) dir.Write(name, name);
  PcConfig config;
  config.StartDir = dir.Path();
  PcReset(config, FrontEnd{});
  std::vector<std::string> listed;
  DosFindData found;
  for (int16_t r = DosFindFirst("*.*", 0, found); r == DosOk; r = DosFindNext(found)) listed.push_back(found.Name);
  std::map<std::string, std::string> left = Contents(dir);
  EXPECT_EQ(listed.size(), std::size(names)) << "every file has a name of its own";
  for (const std::string& dosName : listed) {
    SCOPED_TRACE(dosName);
    DosFileId seen;
    ASSERT_EQ(DosPathIdentity(dosName.c_str(), seen), DosOk);
    uint16_t handle = 0;
    ASSERT_EQ(DosOpen(dosName.c_str(), handle), DosOk);
    char bytes[64] = {};
    uint16_t done = 0;
    ASSERT_EQ(DosRead(handle, bytes, sizeof bytes - 1, done), DosOk);
    DosClose(handle);
    const std::string content(bytes, done);
    ASSERT_EQ(left.count(content), 1u) << "read the file named " << content;
    EXPECT_EQ(DosDeleteFile(dosName.c_str(), seen), DosOk);
    left.erase(content);
    EXPECT_EQ(Contents(dir), left);
  }
}

// The folder of the path replaced by a link to another folder that holds a file of the same name:
// before the delete, the path leads to that other file, which stays (and so does the one seen);
// once the delete has the folder open, it removes the file seen, in the folder it was seen in.
TEST(DosDeleteRace, AFolderReplacedByALinkLeadsToNoOtherFile) {
  for (bool atTheCheck : {false, true}) {
    SCOPED_TRACE(atTheCheck ? "while the delete runs" : "before the delete");
    TempDir dir;
    dir.Write("pics/a.gif", "seen");
    dir.Write("other/a.gif", "other");
    PcConfig config;
    config.StartDir = dir.Path();
    PcReset(config, FrontEnd{});
    DosFileId seen;
    ASSERT_EQ(DosPathIdentity("PICS\\A.GIF", seen), DosOk);
    const Change swap = [](TempDir& d) {
      ASSERT_EQ(0, rename((d.Path() + "/pics").c_str(), (d.Path() + "/moved").c_str()));
      ASSERT_EQ(0, symlink((d.Path() + "/other").c_str(), (d.Path() + "/pics").c_str()));
    };
    Changes changes{&dir, {}};
    if (atTheCheck) changes.At[DosDeleteStep::Checked] = swap;
    else swap(dir);
    DosSetDeleteHook(OnDeleteStep, &changes);
    EXPECT_EQ(DosDeleteFile("PICS\\A.GIF", seen) == DosOk, atTheCheck);
    DosSetDeleteHook(nullptr, nullptr);
    EXPECT_EQ(dir.Read("other/a.gif"), "other");
    EXPECT_EQ(dir.Exists("moved/a.gif"), !atTheCheck);
  }
}

// A name marked deleted ("?EACH.GIF") or any name with a wildcard leads to no file: it is no
// pattern that another file's name could match.
TEST(DosDeleteRace, AWildcardNameLeadsToNoFile) {
  TempDir dir;
  dir.Write("peach.gif", "peach");
  dir.Write("x/peach.gif", "peach");
  PcConfig config;
  config.StartDir = dir.Path();
  PcReset(config, FrontEnd{});
  for (const char* name : {"?EACH.GIF", "*.GIF", "PEACH.*", "?\\PEACH.GIF", "X\\?EACH.GIF"}) {
    SCOPED_TRACE(name);
    DosFileId seen;
    EXPECT_NE(DosPathIdentity(name, seen), DosOk);
    uint16_t handle = 0;
    EXPECT_NE(DosOpen(name, handle), DosOk);
    EXPECT_NE(DosDelete(name), DosOk);
  }
  EXPECT_EQ(dir.Read("peach.gif"), "peach");
  EXPECT_EQ(dir.Read("x/peach.gif"), "peach");
}
