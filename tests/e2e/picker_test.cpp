// The file picker end to end through both executables: the collection from the directory list,
// the names on the text screen, picks in order, the viewer and back, delete, preview, the
// information line and the end. Read from the text snapshots and the trace.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "e2e/viewer_process.h"
#include "support/gif_fixtures.h"
#include "support/trace_lines.h"

namespace {

// A small GIF whose width tells its mode: up to 640 wide it shows in 640 x 480 (mode 2Eh),
// wider in 800 x 600 (30h).
std::vector<uint8_t> SmallGif(int width = 8) {
  std::vector<uint8_t> pixels(size_t(width) * 4, 1);
  return MakeGif(width, 4, pixels, 4);
}

void WriteGifs(const TempDir& disk, const std::string& directory, const std::vector<std::string>& names) {
  for (const std::string& name : names) disk.Write(directory + name + ".gif", SmallGif());
}

std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    names.push_back(prefix + std::string(3 - number.size(), '0') + number);
  }
  return names;
}

// The rows of a text snapshot, trailing blanks removed.
std::vector<std::string> TextOf(const ViewerResult& result, const std::string& snapshot) {
  std::string text = ReadTextFile(result.SnapshotDir + "/" + snapshot + ".txt");
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
    start = end + 1;
  }
  return rows;
}

// The names of a picker screen in screen order: down each column of 12 cells, then across.
std::vector<std::string> NamesOn(const std::vector<std::string>& rows, int columns) {
  std::vector<std::string> names;
  for (int c = 0; c < columns; ++c) {
    for (const std::string& row : rows) {
      std::string cell = row.size() > size_t(c * 12) ? row.substr(size_t(c * 12), 12) : "";
      cell.erase(cell.find_last_not_of(' ') + 1);
      if (!cell.empty()) names.push_back(cell);
    }
  }
  return names;
}

// The files the run opened, by the name the reader found them under, in order.
std::vector<std::string> Opened(const ViewerResult& result) {
  std::vector<std::string> names;
  for (const std::string& line : result.Trace) {
    if (line.rfind("open ", 0) != 0 || line.size() < 8 || line.substr(line.size() - 3) != " ok") continue;
    names.push_back(line.substr(5, line.size() - 8));
  }
  return names;
}

// The distinct files opened after the trace's last `line` (all of them when it has none), in the
// order first opened: a play list, as the viewer shows and pre-loads it.
std::vector<std::string> FirstOpened(const ViewerResult& result, const std::string& line = "") {
  ViewerResult tail = result;
  auto last = std::find(tail.Trace.rbegin(), tail.Trace.rend(), line);
  if (last != tail.Trace.rend()) tail.Trace.erase(tail.Trace.begin(), last.base());
  std::vector<std::string> names;
  for (const std::string& name : Opened(tail))
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  return names;
}

class Picker : public ViewerBinaryTest {
 protected:
  ViewerRun RunIn(const TempDir& disk, std::vector<std::string> args, const std::string& keys) const {
    ViewerRun run = NewRun();
    run.WorkDir = disk.Path();
    run.Args = std::move(args);
    run.Keys = keys;
    return run;
  }
};

// Twenty names fit one column: sorted, Right stays, PgDn goes to the last, and Enter with nothing
// picked plays the name under the cursor.
TEST_P(Picker, TwentyNamesInOneSortedColumn) {
  TempDir disk;
  std::vector<std::string> names = Numbered("P", 20);
  std::vector<std::string> shuffled = names;
  std::reverse(shuffled.begin(), shuffled.end());
  WriteGifs(disk, "", shuffled);
  struct Case {
    const char* Keys;
    const char* Played;
  };
  const Case cases[] = {
      {"Enter", "P001.gif"},           {"Right Enter", "P001.gif"},
      {"PgDn Enter", "P020.gif"},      {"Right PgDn Right Enter", "P020.gif"},
      {"Down Down Enter", "P003.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    ViewerResult result = RunViewer(RunIn(disk, {}, c.Keys));
    EXPECT_EQ(0, result.ExitCode);
    std::vector<std::string> rows = TextOf(result, "0001");
    ASSERT_EQ(25u, rows.size());
    EXPECT_EQ(names, NamesOn(rows, 6));
    for (int row = 0; row < 20; ++row) EXPECT_EQ(names[size_t(row)], rows[size_t(row)]) << "row " << row;
    EXPECT_EQ((std::vector<std::string>{c.Played}), FirstOpened(result));
  }
}

// Picks play in the order made; unpicking and picking again puts a name last. Esc in the viewer
// brings the picker back with no picks and the cursor where it was.
TEST_P(Picker, PicksPlayInTheOrderMade) {
  TempDir disk;
  WriteGifs(disk, "", {"A", "B", "C", "D", "E"});
  struct Case {
    const char* Keys;
    std::vector<std::string> Played;
  };
  const Case cases[] = {
      {"Down Down Space Ctrl-Home Space Space Enter Space Space", {"C.gif", "A.gif", "B.gif"}},
      {"Space Space Space Ctrl-Home Space Up Space Enter Space Space", {"B.gif", "C.gif", "A.gif"}},
      {"Down Down Space Enter Esc Enter", {"D.gif"}},
      {"Down Space Enter Esc Up Space Space Enter", {"B.gif", "C.gif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    ViewerResult result = RunViewer(RunIn(disk, {}, c.Keys));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ(c.Played, FirstOpened(result, "key Enter")) << "the play list of the last Enter";
  }
}

// The text screen by the number of names: 80 x 25 up to 150, 132 x 25 (mode 1Ch) up to 275,
// 132 x 44 (1Dh) beyond.
TEST_P(Picker, TextScreenGrowsWithTheNumberOfNames) {
  struct Case {
    int Files;
    std::vector<std::string> Modes;
    size_t Rows, Columns;
  };
  const Case cases[] = {
      {150, {}, 25, 6},
      {151, {"mode 1Ch"}, 25, 11},
      {276, {"mode 1Dh"}, 44, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Files);
    TempDir disk;
    std::vector<std::string> names = Numbered("N", c.Files);
    WriteGifs(disk, "", names);
    ViewerResult result = RunViewer(RunIn(disk, {}, "Esc"));
    EXPECT_EQ(0, result.ExitCode);
    std::vector<std::string> modes = TraceLines(result.Trace, "mode ");
    if (!c.Modes.empty()) modes.resize(std::min(modes.size(), c.Modes.size()));
    EXPECT_EQ(c.Modes, modes);
    std::vector<std::string> rows = TextOf(result, "0001");
    EXPECT_EQ(c.Rows, rows.size());
    EXPECT_EQ(names, NamesOn(rows, int(c.Columns)));
  }
}

// 600 files across four directories: the first 484 in list order, and nothing of the directories
// after the one that holds the 484th. A name in two directories is listed twice, the first
// directory's first.
TEST_P(Picker, CollectionTakesTheFirst484InListOrder) {
  TempDir disk;
  WriteGifs(disk, "d1/", Numbered("A", 200));
  WriteGifs(disk, "d2/", Numbered("B", 200));
  WriteGifs(disk, "d3/", Numbered("C", 100));
  WriteGifs(disk, "d4/", Numbered("D", 100));
  ViewerResult result = RunViewer(RunIn(disk, {"-d", "d1;d2;d3;d4"}, "Esc"));
  EXPECT_EQ(0, result.ExitCode);
  std::vector<std::string> expected = Numbered("A", 200), b = Numbered("B", 200), c = Numbered("C", 84);
  expected.insert(expected.end(), b.begin(), b.end());
  expected.insert(expected.end(), c.begin(), c.end());
  EXPECT_EQ(expected, NamesOn(TextOf(result, "0001"), 11));

  TempDir twice;
  twice.Write("a/X.GIF", SmallGif(8));
  twice.Write("b/X.GIF", SmallGif(700));
  for (const char* keys : {"Enter", "Down Enter"}) {
    SCOPED_TRACE(keys);
    ViewerResult run = RunViewer(RunIn(twice, {"-d", "b;a"}, keys));
    EXPECT_EQ((std::vector<std::string>{"X", "X"}), NamesOn(TextOf(run, "0001"), 6));
    std::vector<std::string> modes = TraceLines(run.Trace, "mode ");
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(std::string(keys) == "Enter" ? "mode 30h" : "mode 2Eh", modes[0]) << "b's picture is the wide one";
  }
}

// Empty elements, a trailing separator and directories that cannot be entered are skipped; no
// list is the current directory. A list without any GIF file ends the program.
TEST_P(Picker, DirectoryListsAndTheirElements) {
  TempDir disk;
  WriteGifs(disk, "", {"HERE"});
  WriteGifs(disk, "a/", {"AONE", "ATWO"});
  WriteGifs(disk, "b/", {"BONE"});
  disk.Write("empty/readme.txt", "not a picture");
  disk.Write("plain", "a file, not a directory");
  struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Names;
  };
  const Case cases[] = {
      {{"-d", "a;;b"}, {"AONE", "ATWO", "BONE"}},
      {{"-d", "a;"}, {"AONE", "ATWO"}},
      {{"-d", ";b"}, {"BONE"}},
      {{"-d", "missing;plain;empty;b"}, {"BONE"}},
      {{}, {"HERE"}},
      {{"-d", "."}, {"HERE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.empty() ? "no list" : c.Args[1]);
    ViewerResult result = RunViewer(RunIn(disk, c.Args, "Esc"));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ("", result.Stderr);
    EXPECT_EQ(c.Names, NamesOn(TextOf(result, "0001"), 6));
  }
  for (const char* list : {"empty", "missing;plain", ";"}) {
    SCOPED_TRACE(list);
    ViewerResult result = RunViewer(RunIn(disk, {"-d", list}, ""));
    EXPECT_EQ(2, result.ExitCode);
    EXPECT_EQ("no files found\n", result.Stderr);
    EXPECT_EQ(1, TraceCount(result.Trace, "xms free 1"));
    EXPECT_EQ("exit 2", result.Trace.back());
  }
}

// Two names of one file (a hard link): the one shown and deleted in the viewer is the one marked
// when the picker comes back; the other keeps its name and its file.
TEST_P(Picker, TheMarkOfADeleteInTheViewerFollowsTheNameDeleted) {
  TempDir disk;
  WriteGifs(disk, "", {"APPLE", "CHERRY"});
  ASSERT_EQ(0, link((disk.Path() + "/APPLE.gif").c_str(), (disk.Path() + "/BERRY.gif").c_str()));
  ViewerResult result = RunViewer(RunIn(disk, {}, "Down Enter Ctrl-D y Esc Esc"));
  EXPECT_EQ(0, result.ExitCode) << result.Stderr;
  ASSERT_EQ(1u, TraceLines(result.Trace, "delete ").size());
  EXPECT_TRUE(TraceLines(result.Trace, "delete ")[0].ends_with("\\BERRY.GIF"))
      << TraceLines(result.Trace, "delete ")[0];
  EXPECT_EQ((std::vector<std::string>{"?ERRY", "APPLE", "CHERRY"}), NamesOn(TextOf(result, "0006"), 6));
  EXPECT_TRUE(FileExists(disk.Path() + "/APPLE.gif"));
  EXPECT_FALSE(FileExists(disk.Path() + "/BERRY.gif"));
}

// F and a letter finds a name; Ctrl-D and y deletes the file under the cursor and marks its name
// with "?" in this and every later run of the picker; F and ? finds it; a refused delete changes
// nothing.
TEST_P(Picker, FindDeleteAndTheDeletedMark) {
  TempDir disk;
  WriteGifs(disk, "pics/", {"APPLE", "BERRY", "SUN", "SKY"});
  // F s: SKY. Ctrl-D y: deleted. Ctrl-Home F ? Enter: plays ?KY, which fails, so the picker
  // comes again; Ctrl-D n there on APPLE: kept.
  ViewerResult result = RunViewer(RunIn(disk, {"-d", "pics"}, "F s Ctrl-D y Ctrl-Home F ? Enter Ctrl-D n Esc"));
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_FALSE(FileExists(disk.Path() + "/pics/SKY.gif"));
  for (const char* kept : {"APPLE", "BERRY", "SUN"})
    EXPECT_TRUE(FileExists(disk.Path() + "/pics/" + kept + ".gif")) << kept;
  EXPECT_EQ((std::vector<std::string>{"delete PICS\\SKY.GIF"}), TraceLines(result.Trace, "delete "));
  // a snapshot before each key read: 0004 before y, 0005 before Ctrl-Home, 0010 in the second run
  EXPECT_EQ(" Delete PICS\\SKY.GIF?", TextOf(result, "0004")[0]) << "the prompt over the picker";
  EXPECT_EQ((std::vector<std::string>{"APPLE", "BERRY", "?KY", "SUN"}), NamesOn(TextOf(result, "0005"), 6));
  EXPECT_EQ((std::vector<std::string>{"?KY", "APPLE", "BERRY", "SUN"}), NamesOn(TextOf(result, "0009"), 6))
      << "the second run, sorted again";
  EXPECT_EQ(" Delete PICS\\BERRY.GIF?", TextOf(result, "0010")[0]) << "the cursor stayed at the third name";
  EXPECT_TRUE(Opened(result).empty());
  EXPECT_EQ(1, TraceCount(result.Trace, "open ?KY.gif fail"));
}

// A path longer than the prompt can show is cut in the question only: y deletes the file under
// the cursor, by its whole path (its folders by the DOS names they were given), and nothing else.
TEST_P(Picker, DeleteOfALongPathDeletesTheFileUnderTheCursor) {
  TempDir disk;
  std::string deep, dos;
  for (int i = 10; i < 24; ++i) {
    deep += "long-name-" + std::to_string(i) + "/";
    dos += "LONG-N~1\\";   // the DOS name each folder gets: the only long name in its parent
  }
  WriteGifs(disk, deep, {"FIRST", "SECOND"});
  std::string list = deep.substr(0, deep.size() - 1);
  ViewerResult result = RunViewer(RunIn(disk, {"-d", list}, "Down Ctrl-D y Esc"));
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_TRUE(FileExists(disk.Path() + "/" + deep + "FIRST.gif"));
  EXPECT_FALSE(FileExists(disk.Path() + "/" + deep + "SECOND.gif"));
  const std::string path = dos + "SECOND.GIF";
  EXPECT_EQ((std::vector<std::string>{"delete " + path}), TraceLines(result.Trace, "delete "));
  std::vector<std::string> question = TextOf(result, "0003");
  std::string shown = question[0] + question[1];   // the prompt runs on into the second row
  // " Delete ", the path's first 117 characters, "? ": the prompt's 127
  EXPECT_EQ(" Delete " + path.substr(0, 117) + "?", shown) << "the prompt holds 127 characters";
}

// P shows the picture and Esc comes back to the picker; I shows the information line over the
// picker screen. Esc in the picker ends the program with the text screen found at the start.
TEST_P(Picker, PreviewInformationAndEnd) {
  TempDir disk;
  disk.Write("APPLE.GIF", SmallGif(700));
  disk.Write("BERRY.GIF", SmallGif(8));
  ViewerResult result = RunViewer(RunIn(disk, {}, "P Esc Down I Esc Enter"));
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_FALSE(FileExists(result.SnapshotDir + "/0002.txt")) << "the preview is a graphics screen";
  EXPECT_EQ("mode 30h", TraceLines(result.Trace, "mode ")[0]);
  EXPECT_EQ((std::vector<std::string>{"APPLE", "BERRY"}), NamesOn(TextOf(result, "0003"), 6)) << "back in the picker";
  std::vector<std::string> info = TextOf(result, "0005");
  EXPECT_EQ(" C:\\", info[0].substr(0, 4));
  EXPECT_NE(std::string::npos, info[0].find("\\BERRY 8x4x4 0K")) << info[0];
  EXPECT_EQ("BERRY", info[1]) << "the picker below the line";
  std::vector<std::string> opened = Opened(result);   // the preview, the header for I, the viewer
  ASSERT_EQ(4u, opened.size());
  EXPECT_EQ("APPLE.gif", opened[0]);
  EXPECT_EQ("\\BERRY.gif", opened[1].substr(opened[1].size() - 10));
  EXPECT_EQ("BERRY.gif", opened[2]);
  EXPECT_EQ("BERRY.gif", opened[3]) << "the one-picture play list pre-loads itself";

  ViewerResult end = RunViewer(RunIn(disk, {}, "Down Space Esc"));
  EXPECT_EQ(0, end.ExitCode);
  std::vector<std::string> screen = TextOf(end, "final");
  ASSERT_EQ(25u, screen.size());
  EXPECT_EQ(std::string::npos, screen[0].find("APPLE")) << "the screen found at the start: " << screen[0];
  EXPECT_EQ(">viewer", screen[0].substr(screen[0].size() - 7));
  EXPECT_TRUE(std::all_of(screen.begin() + 1, screen.end(), [](const std::string& row) { return row.empty(); }));
  EXPECT_EQ(1, TraceCount(end.Trace, "xms free 1"));
  EXPECT_EQ((std::vector<std::string>{"xms free 1", "exit 0"}),
            std::vector<std::string>(end.Trace.end() - 2, end.Trace.end()));
}

// I on a file that is not a GIF, right after the line of one that is: the name and "cannot be
// read", never the figures of the picture read before.
TEST_P(Picker, InformationOnAFileThatCannotBeReadShowsNoFigures) {
  TempDir disk;
  disk.Write("APPLE.GIF", SmallGif(8));
  disk.Write("BERRY.GIF", "not a picture");
  ViewerResult result = RunViewer(RunIn(disk, {}, "I Esc Down I Esc Esc"));
  EXPECT_EQ(0, result.ExitCode);
  std::vector<std::string> good = TextOf(result, "0002"), bad = TextOf(result, "0005");
  EXPECT_NE(std::string::npos, good[0].find("\\APPLE 8x4x4 0K")) << good[0];
  EXPECT_EQ(" C:\\", bad[0].substr(0, 4));
  const std::string end = "\\BERRY cannot be read";
  ASSERT_GE(bad[0].size(), end.size()) << bad[0];
  EXPECT_EQ(end, bad[0].substr(bad[0].size() - end.size())) << bad[0];
}

INSTANTIATE_FOR_BOTH_VIEWERS(Picker);

}   // namespace
