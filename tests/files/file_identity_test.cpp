// Whole runs in-process in which the disk changes at chosen points: a file appears under an alias's
// spelling after the alias was given, a directory of the list disappears between the counting and
// the collecting pass; and a property: over random folders and random key scripts, with files
// swapped, added and removed in the middle of runs, Ctrl-D y deletes only files whose picture or
// name was on the screen at that delete, and no other file changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/screen.h"
#include "pc/test_hooks.h"
#include "shell/startup.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using Listing = std::map<std::string, std::string>;

// A 16 x 8 picture of one colour, (seed, 255 - seed, 7 * seed) in the colour table, so the screen
// tells which file it came from.
std::vector<uint8_t> Picture(int seed) {
  std::vector<uint8_t> pixels(16 * 8, 1);
  std::vector<uint8_t> gif = MakeGif(16, 8, pixels, 2);
  const uint8_t colour[3] = {uint8_t(seed), uint8_t(255 - seed), uint8_t(7 * seed)};
  std::copy(colour, colour + 3, gif.begin() + 13 + 3);   // entry 1 of the global table
  return gif;
}

Listing Without(Listing listing, const std::vector<std::string>& gone) {
  for (const std::string& name : gone) listing.erase(name);
  return listing;
}

HarnessOptions RunIn(const TempDir& disk, const std::string& start, const std::string& keys) {
  HarnessOptions options;
  options.Config.StartDir = disk.Path() + start;
  options.Keys = keys;
  return options;
}

// The picker lists HOLIDA~1 for "holiday picture.gif"; a file spelled HOLIDA~1.GIF appears before
// the delete: Ctrl-D y deletes the listed file, the newcomer stays.
TEST(FileIdentity, AFileMadeUnderAnAliasAfterItWasGivenIsNotTheAliasedFile) {
  TempDir disk;
  disk.Write("holiday picture.gif", Picture(1));
  disk.Write("other.gif", Picture(2));
  HarnessOptions options = RunIn(disk, "", "Ctrl-D y Esc");
  bool made = false;
  options.OnTrace = [&](const std::string& line) {
    if (line != "key Ctrl-D" || made) return;
    disk.Write("HOLIDA~1.GIF", Picture(3));
    made = true;
  };
  HarnessResult run = RunProgram(options);
  ASSERT_TRUE(made);
  EXPECT_EQ(0, run.ExitCode);
  ASSERT_EQ(1u, TraceLines(run.Trace, "delete ").size());
  EXPECT_EQ("\\HOLIDA~1.GIF",
            TraceLines(run.Trace, "delete ")[0].substr(TraceLines(run.Trace, "delete ")[0].size() - 13));
  EXPECT_FALSE(disk.Exists("holiday picture.gif"));
  const std::vector<uint8_t> newcomer = Picture(3);
  EXPECT_EQ(std::string(newcomer.begin(), newcomer.end()), disk.Read("HOLIDA~1.GIF"));
  EXPECT_TRUE(disk.Exists("other.gif"));
}

// "-d A;B": A can be entered when the directories are counted, not when the files are collected,
// and is back for the delete. B's files keep B as their directory: Ctrl-D y deletes B's 0.gif.
TEST(FileIdentity, CollectedNamesKeepTheirDirectoryWhenAnEarlierOneVanishes) {
  TempDir disk;
  disk.Write("start/A/0.gif", Picture(1));
  disk.Write("start/B/0.gif", Picture(2));
  const Listing before = disk.Listing();
  HarnessOptions options = RunIn(disk, "/start", "Ctrl-D y Esc");
  options.Args = {"-dA;B"};
  struct Race {
    TempDir* Disk;
    int Searches = 0;
  } race{&disk};
  HarnessResult run = RunBody(options, [&] {
    DosSetSearchHook(
        [](void* context, const char*) {
          auto* r = static_cast<Race*>(context);
          const std::string a = r->Disk->Path() + "/start/A", away = r->Disk->Path() + "/A-away";
          ++r->Searches;
          if (r->Searches == 2) std::rename(a.c_str(), away.c_str());   // counting B: A goes
          if (r->Searches == 3) std::rename(away.c_str(), a.c_str());   // collecting B: A is back
        },
        &race);
    char program[] = "VIEWER", list[] = "-dA;B";
    char* argv[] = {program, list, nullptr};
    ProgramMain(2, argv);
  });
  EXPECT_EQ(3, race.Searches);
  EXPECT_EQ(0, run.ExitCode);
  EXPECT_EQ((std::vector<std::string>{"delete B\\0.GIF"}), TraceLines(run.Trace, "delete "));
  EXPECT_EQ(Without(before, {"start/B/0.gif"}), disk.Listing());
}

uint64_t InodeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_ino) : 0;
}

// A picture seen, then changed by another program under its name before y: removed and saved
// again (ext4 and tmpfs give the new file the freed inode number: the test makes sure it did), or
// written over in place. Y deletes nothing, in the viewer (the file as it was read) and in the
// picker (the file as it was when the question appeared); the new bytes stay.
TEST(FileIdentity, APictureChangedUnderItsNameAfterItWasSeenIsNotDeleted) {
  struct Case {
    const char* Name;
    bool Picker;
    bool MadeAgain;   // else written over in place
  };
  const Case cases[] = {{"viewer, made again", false, true},
                        {"viewer, written over", false, false},
                        {"picker, made again", true, true},
                        {"picker, written over", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bool sameInode = false;
    for (int tries = 0; tries < 50 && !sameInode; ++tries) {
      TempDir disk;
      disk.Write("a.gif", Picture(1));
      const std::string path = disk.Path() + "/a.gif";
      const uint64_t inode = InodeOf(path);
      disk.PassFileSystemTick();
      HarnessOptions options = RunIn(disk, "", "Ctrl-D y Esc Esc");
      if (!c.Picker) options.Args = {"a.gif"};
      const std::vector<uint8_t> saved = Picture(2);
      options.OnTrace = [&](const std::string& line) {
        if (line != "key y") return;
        if (c.MadeAgain) disk.SaveAgainUnderTheSameInode("a.gif", std::string(saved.begin(), saved.end()));
        else disk.Write("a.gif", saved);
      };
      HarnessResult run = RunProgram(options);
      sameInode = InodeOf(path) == inode;
      if (c.MadeAgain && !sameInode) continue;   // another process took the freed number
      EXPECT_EQ(0, run.ExitCode);
      ASSERT_EQ(1u, TraceLines(run.Trace, "delete ").size());
      EXPECT_TRUE(TraceLines(run.Trace, "delete ")[0].ends_with(" fail")) << TraceLines(run.Trace, "delete ")[0];
      EXPECT_EQ(std::string(saved.begin(), saved.end()), disk.Read("a.gif"));
    }
    EXPECT_TRUE(sameInode) << "the new file never got the old inode number";
  }
}

// Another program saves a picture of the same size under the name of the one on the screen, and R
// reads it ahead; a mode step then redraws the picture on the screen in its own colours, not in
// those of the file now under its name.
TEST(FileIdentity, ARedrawKeepsTheColoursOfThePictureOnTheScreen) {
  TempDir disk;
  disk.Write("a.gif", Picture(1));
  HarnessOptions options = RunIn(disk, "", "R z Esc");
  options.Args = {"a.gif"};
  std::vector<uint8_t> shown;
  options.OnTrace = [&](const std::string& line) {
    if (line == "key R") disk.Write("a.gif", Picture(2));
    if (line != "key Esc") return;
    ScreenImage screen;
    RenderScreen(screen);
    const size_t centre = (size_t(screen.Height / 2) * size_t(screen.Width) + size_t(screen.Width / 2)) * 3;
    shown.assign(screen.Rgb.begin() + long(centre), screen.Rgb.begin() + long(centre) + 3);
  };
  HarnessResult run = RunProgram(options);
  EXPECT_EQ(0, run.ExitCode);
  ASSERT_EQ(1u, TraceLines(run.Trace, "mode 30h").size()) << "the step redrew the picture";
  // entry 1 of picture 1: (1, 254, 7), through the DAC's six bits
  ASSERT_EQ(3u, shown.size());
  EXPECT_LE(std::abs(int(shown[0]) - 1), 4);
  EXPECT_LE(std::abs(int(shown[1]) - 254), 4);
  EXPECT_LE(std::abs(int(shown[2]) - 7), 4);
}

// The property. Folders of names that differ in case, long names, names with and without
// ".gif", extensionless twins and a file that is no picture; key scripts of moves, picks, drops,
// R, every mode-step key and deletes answered y, in the viewer (names on the command line) and in
// the picker; and at some Ctrl-D the disk changes: two pictures swap names, a case twin or an
// alias-spelled file appears, a picture goes, another program saves a new picture under a name
// (given the old inode number) or writes one over in place, a second name (a hard link) appears.
// After every key the screen shows one picture whole: its pixels and its colours are one file's.
// Afterwards every file that is gone was deleted by a y whose prompt stood over its picture (the
// screen tells the file) or over its name (the file the program's own search lists under that
// name at that moment), and every other file is as the test left it. VIEWER_PROPERTY_RUNS sets
// the number of runs.

// The two colours of a seed's picture: bright for a one bit, dim for a zero, each of its own
// for every seed (multiples of 4, which the DAC's 6 bits keep) and far apart in the 16-colour
// modes too.
struct SeedColours {
  uint8_t One[3], Zero[3];
};
SeedColours ColoursOf(int seed) {
  return {{uint8_t(180 + 4 * (seed % 16)), uint8_t(180 + 4 * (seed / 16 % 16)), 200},
          {uint8_t(60 + 4 * (seed % 8)), uint8_t(60 + 4 * (seed / 8 % 8)), 64}};
}

// A picture whose first six columns spell its seed in every mode and also when only its left part
// is shown: the seed's bright colour for a one bit, its dim one for a zero and from the seventh
// column on, all on a black screen. Every third seed's picture is 700 wide, wider than 640 x 480,
// so a mode step down redraws it cut and the next one decodes its file again.
std::vector<uint8_t> SeedPicture(int seed) {
  const int width = seed % 3 == 0 ? 700 : 16, height = 6;
  std::vector<uint8_t> pixels(size_t(width * height), 2);
  for (int y = 0; y < height; ++y)
    for (int bit = 0; bit < 6; ++bit)
      if (seed >> bit & 1) pixels[size_t(y * width + bit)] = 1;
  std::vector<uint8_t> gif = MakeGif(width, height, pixels, 4);
  const SeedColours colours = ColoursOf(seed);
  std::fill(gif.begin() + 13, gif.begin() + 13 + 12, uint8_t(0));   // entries 0 and 3 black
  std::copy(colours.One, colours.One + 3, gif.begin() + 13 + 3);
  std::copy(colours.Zero, colours.Zero + 3, gif.begin() + 13 + 6);
  return gif;
}

// The disk as the test made it: file name -> the seed of its bytes (0: the file that is no picture).
struct PropertyDisk {
  TempDir Folder;
  std::map<std::string, int> SeedOf;
  std::map<std::string, int> Removed;   // the files the test took away
  int NextSeed = 1;

  void Add(const std::string& name, bool picture = true) {
    const int seed = picture ? NextSeed++ : 0;
    Folder.Write(name, Bytes(seed));
    SeedOf[name] = seed;
  }
  static std::string Bytes(int seed) {
    if (seed == 0) return "no picture";
    std::vector<uint8_t> gif = SeedPicture(seed);
    return std::string(gif.begin(), gif.end());
  }
  std::string PathOf(const std::string& name) const { return Folder.Path() + "/" + name; }
};

// What the screen shows in a graphics mode: the seed its first picture row spells, and whether
// the colours there are that seed's (checked in the 256-colour modes, where the colours are the
// file's own). Seed 0: no picture on the screen.
struct ScreenSeed {
  int Seed = 0;
  bool OwnColours = true;
};

ScreenSeed ReadScreenSeed() {
  ScreenSeed shown;
  std::vector<std::string> text;
  if (RenderText(text)) return shown;
  ScreenImage screen;
  RenderScreen(screen);
  auto pixel = [&](int x, int y) { return &screen.Rgb[(size_t(y) * size_t(screen.Width) + size_t(x)) * 3]; };
  auto brightness = [&](int x, int y) { return pixel(x, y)[0] + pixel(x, y)[1] + pixel(x, y)[2]; };
  auto near = [](const uint8_t* a, const uint8_t* b) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a[c]) - int(b[c])) > 4) return false;
    return true;
  };
  for (int y = 0; y < screen.Height; ++y) {
    for (int x = 0; x + 6 < screen.Width; ++x) {
      if (brightness(x, y) == 0) continue;   // the picture's top-left corner: its first pixel
      for (int bit = 0; bit < 6; ++bit)
        if (brightness(x + bit, y) > brightness(x + 6, y)) shown.Seed |= 1 << bit;
      if (CurrentScreenMode().Colours != 256) return shown;
      const SeedColours colours = ColoursOf(shown.Seed);
      for (int bit = 0; bit <= 6; ++bit)
        if (!near(pixel(x + bit, y), bit < 6 && (shown.Seed >> bit & 1) ? colours.One : colours.Zero))
          shown.OwnColours = false;
      return shown;
    }
  }
  return shown;
}

class DeleteProperty : public testing::Test {
 protected:
  std::mt19937 Random{20261225};

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }
  template <class T>
  const T& OneOf(const std::vector<T>& items) {
    return items[size_t(Pick(int(items.size())))];
  }

  std::vector<std::string> RandomNames() {
    const std::vector<std::string> pool = {"a.gif",
                                           "A.GIF",
                                           "b.gif",
                                           "B",
                                           "b",
                                           "holiday picture.gif",
                                           "holiday pictures.gif",
                                           "HOLIDA~1.GIF",
                                           "c.GIF",
                                           "c",
                                           "c.gif.gif",
                                           "dd.gif",
                                           "DD.gif",
                                           "e f.gif",
                                           "long name of a picture.gif",
                                           "x.gif",
                                           "X.gif"};
    std::vector<std::string> names;
    for (const std::string& name : pool)
      if (Pick(3) != 0) names.push_back(name);
    return names;
  }

  std::string RandomKeys(bool picker) {
    const std::vector<std::string> viewer = {"Space", "Space", "Backspace", "Ctrl-D y", "Ctrl-D y", "Ctrl-D n",
                                             "U",     "R",     "R",         "+",        "-",        "x",
                                             "X",     "z",     "Z",         "S"};
    const std::vector<std::string> list = {"Down",     "Down",  "Right", "Up",  "Ctrl-D y",
                                           "Ctrl-D y", "Space", "End",   "Home"};
    std::string keys;
    for (int i = 3 + Pick(10); i > 0; --i) keys += OneOf(picker ? list : viewer) + " ";
    if (picker) keys += "Enter " + RandomKeys(false);
    return keys + "Esc Esc Esc ";
  }

  std::vector<std::string> Names(const PropertyDisk& disk, bool picturesOnly) {
    std::vector<std::string> names;
    for (const auto& [name, seed] : disk.SeedOf)
      if (!picturesOnly || seed != 0) names.push_back(name);
    return names;
  }

  // Another program saves a new picture under name: removed and made again with the inode number
  // it had, or written over in place.
  static void SaveNewPicture(PropertyDisk& disk, const std::string& name, bool inPlace) {
    const int seed = disk.NextSeed++;
    if (!inPlace) {
      disk.Folder.SaveAgainUnderTheSameInode(name, PropertyDisk::Bytes(seed));
      disk.SeedOf[name] = seed;
      return;
    }
    const uint64_t inode = InodeOf(disk.PathOf(name));   // its other names show the new bytes too
    disk.Folder.Write(name, PropertyDisk::Bytes(seed));
    for (auto& [other, otherSeed] : disk.SeedOf)
      if (InodeOf(disk.PathOf(other)) == inode) otherSeed = seed;
  }

  // One change of the disk, made in the middle of a run, and kept in the model; it takes only
  // pictures the run has not deleted yet.
  void ChangeDisk(PropertyDisk& disk) {
    std::vector<std::string> pictures;
    for (const std::string& name : Names(disk, true))
      if (disk.Folder.Exists(name)) pictures.push_back(name);
    if (pictures.size() < 2) return;
    const std::string a = OneOf(pictures), b = OneOf(pictures);
    switch (Pick(7)) {
      case 0:   // a and b swap names
        if (a == b) return;
        std::rename(disk.PathOf(a).c_str(), disk.PathOf(".swap").c_str());
        std::rename(disk.PathOf(b).c_str(), disk.PathOf(a).c_str());
        std::rename(disk.PathOf(".swap").c_str(), disk.PathOf(b).c_str());
        std::swap(disk.SeedOf[a], disk.SeedOf[b]);
        return;
      case 1: {   // a twin of a in the other case
        std::string twin = a;
        for (char& c : twin) c = char(std::isupper(uint8_t(c)) ? std::tolower(uint8_t(c)) : std::toupper(uint8_t(c)));
        if (!disk.SeedOf.count(twin) && !disk.Removed.count(twin)) disk.Add(twin);
        return;
      }
      case 2: {
        const std::string alias = Pick(2) ? "HOLIDA~1.GIF" : "HOLIDA~2.GIF";
        if (!disk.SeedOf.count(alias) && !disk.Removed.count(alias)) disk.Add(alias);
        return;
      }
      case 3:
      case 4:   // not while the program reads a file: it would read part of each
        if (DosQuery().OpenFiles == 0) SaveNewPicture(disk, a, Pick(2) == 0);
        return;
      case 5: {   // a second name of a's file
        const std::string second = "link" + std::to_string(disk.NextSeed) + ".gif";
        if (link(disk.PathOf(a).c_str(), disk.PathOf(second).c_str()) == 0) disk.SeedOf[second] = disk.SeedOf[a];
        return;
      }
      default:   // a goes; its name is not used again in this run
        std::remove(disk.PathOf(a).c_str());
        disk.Removed[a] = disk.SeedOf[a];
        disk.SeedOf.erase(a);
        return;
    }
  }

  // In the picker, the seeds a y may delete: the file the search lists under the name the prompt
  // shows when y is read.
  static void NameInThePrompt(const PropertyDisk& disk, std::set<int>& allowed) {
    std::vector<std::string> text;
    if (!RenderText(text)) return;
    if (text.empty() || text[0].rfind(" Delete ", 0) != 0) return;
    const std::string path = text[0].substr(8, text[0].find("? ") - 8);
    const std::string name = path.substr(path.rfind('\\') + 1);
    DosFindData found;
    if (DosFindFirst(name.c_str(), 0, found) != DosOk) return;
    for (const auto& [host, seed] : disk.SeedOf) {
      struct stat info;
      if (stat(disk.PathOf(host).c_str(), &info) == 0 && uint64_t(info.st_ino) == found.Id.Inode) allowed.insert(seed);
    }
  }
};

std::string Dump(const HarnessResult& run) {
  std::string text;
  for (const std::string& line : run.Trace) text += "\n  " + line;
  return text;
}

TEST_F(DeleteProperty, CtrlDYDeletesOnlyWhatWasOnTheScreenAndNothingElseChanges) {
  const char* runsSetting = std::getenv("VIEWER_PROPERTY_RUNS");
  const int runs = runsSetting ? std::atoi(runsSetting) : 150;
  for (int r = 0; r < runs && !HasFailure(); ++r) {
    PropertyDisk disk;
    for (const std::string& name : RandomNames()) disk.Add(name);
    disk.Add("notgif.gif", false);
    const bool picker = Pick(2) == 0;
    HarnessOptions options;
    options.Config.StartDir = disk.Folder.Path();
    if (!picker)
      for (int i = 2 + Pick(4); i > 0; --i) options.Args.push_back(OneOf(Names(disk, false)));
    options.Keys = RandomKeys(picker);
    SCOPED_TRACE("run " + std::to_string(r) + ": " + options.Keys);

    // The screen is read as each key is, before the key acts; a question or the information line
    // stands over the picture while the key after Ctrl-D or I is read.
    std::set<int> allowed;
    std::string lastKey, mixed;
    options.OnTrace = [&](const std::string& line) {
      if (line.rfind("key ", 0) != 0) return;
      const std::string key = line.substr(4);
      if (lastKey != "Ctrl-D" && lastKey != "I") {
        const ScreenSeed shown = ReadScreenSeed();
        if (!shown.OwnColours && mixed.empty()) mixed = "before key " + key + ": seed " + std::to_string(shown.Seed);
        if (key == "Ctrl-D" && shown.Seed != 0) allowed.insert(shown.Seed);
      }
      if (key == "y" && lastKey == "Ctrl-D") NameInThePrompt(disk, allowed);
      if (key == "Ctrl-D" && Pick(3) == 0) ChangeDisk(disk);
      lastKey = key;
    };
    HarnessResult run = RunProgram(options);
    EXPECT_TRUE(run.ExitCode == 0 || run.ExitCode == 2) << run.ExitCode;
    EXPECT_EQ("", mixed) << "the screen showed one picture's pixels in another's colours" << Dump(run);

    const Listing after = disk.Folder.Listing();
    int gone = 0;
    for (const auto& [name, seed] : disk.SeedOf) {
      if (!after.count(name)) {
        ++gone;
        EXPECT_TRUE(allowed.count(seed)) << name << " (seed " << seed
                                         << ") was deleted but was not on the screen at a delete" << Dump(run);
      } else {
        EXPECT_EQ(PropertyDisk::Bytes(seed), disk.Folder.Read(name)) << name << " changed";
      }
    }
    EXPECT_EQ(disk.SeedOf.size(), after.size() + size_t(gone)) << "a file appeared";
    int deletes = 0;
    for (const std::string& line : TraceLines(run.Trace, "delete "))
      if (line.substr(line.size() - 5) != " fail") ++deletes;
    EXPECT_EQ(deletes, gone) << "a delete said done removed no file, or a file went without one";
  }
}

}   // namespace
