// The viewer end to end through both executables: pictures shown first to the screen and then
// from the store, the key commands, the slide show, deletes, drops, and lists with bad entries.
// Screens are compared with pictures computed from the fixtures.
#include <algorithm>
#include <string>
#include <vector>

#include "e2e/viewer_process.h"
#include "support/gif_fixtures.h"
#include "support/trace_lines.h"

namespace {

// A fixture picture: its pixels and its 16-colour palette, written as a GIF.
struct Fixture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
  std::vector<uint8_t> Palette;   // 16 red, green, blue triples
  bool Interlaced = false;
};

Fixture MakeFixture(int w, int h, int seed, bool interlaced = false) {
  Fixture f;
  f.Width = w;
  f.Height = h;
  f.Interlaced = interlaced;
  f.Pixels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.Pixels[size_t(y * w + x)] = uint8_t((x / 3 + y * 5 + seed) % 16);
  for (int i = 0; i < 16; ++i) {
    f.Palette.push_back(uint8_t((i * 16 + seed * 40) & 0xFF));
    f.Palette.push_back(uint8_t((255 - i * 12 + seed * 7) & 0xFF));
    f.Palette.push_back(uint8_t((i * 37 + seed * 90) & 0xFF));
  }
  return f;
}

std::vector<uint8_t> GifOf(const Fixture& f) {
  GifOptions options;
  options.Interlaced = f.Interlaced;
  return MakeGif(f.Width, f.Height, f.Pixels, f.Palette, options);
}

// A GIF colour as the screen shows it: six bits in the DAC, widened to eight and rounded.
uint8_t Shown(uint8_t component) {
  int v = component >> 2;
  return uint8_t((v * 255 + 31) / 63);
}

// The screen of a 256-colour mode showing the fixture centred, the rest in palette entry
// `background` (the colour that the palette puts into entry 0). With the stretch, picture row p
// is on line p + p / 5 and every fifth row twice.
ScreenImage Expected(const Fixture& f, int modeW, int modeH, int background = 0, bool stretch = false) {
  ScreenImage image;
  image.Width = modeW;
  image.Height = modeH;
  image.Rgb.resize(size_t(modeW) * size_t(modeH) * 3);
  auto put = [&](int x, int y, int index) {
    if (x < 0 || y < 0 || x >= modeW || y >= modeH) return;
    for (int c = 0; c < 3; ++c)
      image.Rgb[(size_t(y) * size_t(modeW) + size_t(x)) * 3 + size_t(c)] = Shown(f.Palette[size_t(index * 3 + c)]);
  };
  for (int y = 0; y < modeH; ++y)
    for (int x = 0; x < modeW; ++x) put(x, y, background);
  int ox = std::max(0, (modeW - f.Width) / 2), oy = std::max(0, (modeH - f.Height) / 2);
  for (int p = 0; p < f.Height; ++p) {
    std::vector<int> lines = {p};
    if (stretch) {
      lines = {p + p / 5};
      if ((p + 1) % 5 == 0) lines.push_back(p + p / 5 + 1);
    }
    for (int line : lines)
      for (int x = 0; x < f.Width; ++x) put(ox + x, oy + line, f.Pixels[size_t(p * f.Width + x)]);
  }
  return image;
}

ScreenImage Snapshot(const ViewerResult& result, const std::string& name) {
  ScreenImage image;
  EXPECT_EQ(PngResult::Ok, ReadPng(result.SnapshotDir + "/" + name + ".png", image)) << name;
  return image;
}

// The screen `got` is exactly `want`; on a difference both are written as PNG files.
#define EXPECT_SCREEN(got, want, what) EXPECT_TRUE(SameScreen(got, want)) << (what)

std::string SnapshotName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d", n);
  return name;
}

// The trace lines between the n-th `key NAME` line (from 1) and the next `mode` line.
std::vector<std::string> BetweenKeyAndMode(const ViewerResult& result, const std::string& key, int n) {
  std::vector<std::string> between;
  int seen = 0;
  bool inside = false;
  for (const std::string& line : result.Trace) {
    if (inside && line.rfind("mode ", 0) == 0) return between;
    if (inside) between.push_back(line);
    if (line == "key " + key && ++seen == n) inside = true;
  }
  ADD_FAILURE() << "no mode set after key " << key << " #" << n;
  return between;
}

// The modes the pictures were shown in: the mode lines without the text mode of the end.
std::vector<std::string> ShownModes(const ViewerResult& result) {
  std::vector<std::string> modes = TraceLines(result.Trace, "mode ");
  if (!modes.empty() && modes.back() == "mode 03h") modes.pop_back();
  return modes;
}

// The last picture the run showed: the snapshot taken when the key script ran out (final.png
// is taken after the end, on the text screen).
ScreenImage LastShown(const ViewerResult& result) {
  int last = 0;
  while (FileExists(result.SnapshotDir + "/" + SnapshotName(last + 1) + ".png")) ++last;
  EXPECT_GT(last, 0);
  return Snapshot(result, SnapshotName(last));
}

bool AnyOpen(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("open ", 0) == 0; });
}

// Three pictures of different sizes: A and C go to 640 x 480 (mode 2Eh), B to 800 x 600 (30h).
struct Pictures {
  TempDir Disk;
  Fixture A = MakeFixture(64, 48, 1);
  Fixture B = MakeFixture(700, 500, 2);
  Fixture C = MakeFixture(320, 200, 3);
  Pictures() {
    Disk.Write("a.gif", GifOf(A));
    Disk.Write("b.gif", GifOf(B));
    Disk.Write("c.gif", GifOf(C));
  }
};

class Viewer : public ViewerBinaryTest {
 protected:
  ViewerRun RunIn(const Pictures& pictures, std::vector<std::string> args, const std::string& keys) const {
    ViewerRun run = NewRun();
    run.WorkDir = pictures.Disk.Path();
    run.Args = std::move(args);
    run.Keys = keys;
    return run;
  }
};

TEST_P(Viewer, StepsThroughThePicturesFromTheStore) {
  Pictures p;
  ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif", "c.gif"}, "Space Space Space Backspace R Space"));
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_EQ("", result.Stderr);
  struct Step {
    const Fixture* Picture;
    int W, H;
    const char* After;
  };
  const Step steps[] = {
      {&p.A, 640, 480, "start: A decoded to the screen"},
      {&p.B, 800, 600, "Space: B from the store"},
      {&p.C, 640, 480, "Space: C"},
      {&p.A, 640, 480, "Space: wrapped to A"},
      {&p.C, 640, 480, "Backspace: the picture before A"},
      {&p.C, 640, 480, "R: nothing redisplayed"},
      {&p.B, 800, 600, "Space in reverse order: B"},
  };
  for (size_t i = 0; i < std::size(steps); ++i)
    EXPECT_SCREEN(Snapshot(result, SnapshotName(int(i + 1))), Expected(*steps[i].Picture, steps[i].W, steps[i].H),
                  steps[i].After);
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(AnyOpen(BetweenKeyAndMode(result, "Space", n))) << "Space #" << n;
  EXPECT_EQ((std::vector<std::string>{"mode 2Eh", "mode 30h", "mode 2Eh", "mode 2Eh", "mode 2Eh", "mode 30h"}),
            ShownModes(result));
}

TEST_P(Viewer, InterlacedStretchedAndCentredPicturesLandWhereTheyShould) {
  TempDir disk;
  Fixture tall = MakeFixture(200, 390, 4, true);
  disk.Write("i.gif", GifOf(tall));
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string Keys;
    int Background;
    bool Stretch;
  };
  const Case cases[] = {
      {"interlaced, decoded to the screen", {"i.gif"}, "", 0, false},
      {"the stretch from the store", {"i.gif"}, "S Space", 0, true},
      {"background colour 5 around the picture", {"-b5", "i.gif"}, "", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ViewerRun run = NewRun();
    run.WorkDir = disk.Path();
    run.Args = c.Args;
    run.Keys = c.Keys;
    ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_SCREEN(LastShown(result), Expected(tall, 640, 480, c.Background, c.Stretch), c.Name);
  }
}

TEST_P(Viewer, XmsAndEmsStoresShowTheSameScreens) {
  Pictures p;
  const std::string keys = "Space + Space Backspace S Space S - Space";
  ViewerResult xms = RunViewer(RunIn(p, {"-mx", "a.gif", "b.gif", "c.gif"}, keys));
  ViewerResult ems = RunViewer(RunIn(p, {"-me", "a.gif", "b.gif", "c.gif"}, keys));
  EXPECT_EQ(0, xms.ExitCode);
  EXPECT_EQ(0, ems.ExitCode);
  EXPECT_EQ(ShownModes(xms), ShownModes(ems));
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(SnapshotName(n));
    ScreenImage x = Snapshot(xms, SnapshotName(n)), e = Snapshot(ems, SnapshotName(n));
    EXPECT_SCREEN(e, x, "EMS against XMS");
  }
}

TEST_P(Viewer, ModeStepsCaptureSmallPicturesAndDecodeLargeOnesAgain) {
  Pictures p;
  // A in 640 x 480; - captures it into 320 x 200, - and - step on to the 16-colour modes, a
  // fourth - finds no mode; Space shows B in its own mode again.
  ViewerResult down = RunViewer(RunIn(p, {"a.gif", "b.gif"}, "- - - - Space"));
  EXPECT_EQ((std::vector<std::string>{"mode 2Eh", "mode 13h", "mode 12h", "mode 10h", "mode 30h"}), ShownModes(down));
  EXPECT_SCREEN(Snapshot(down, "0002"), Expected(p.A, 320, 200), "A captured into 320 x 200");
  EXPECT_FALSE(AnyOpen(BetweenKeyAndMode(down, "-", 1)));
  // A is read for the first screen and as the picture after B; the captures read no file
  EXPECT_EQ(2, int(TraceLines(down.Trace, "open a.gif").size()));

  // B fixed in 320 x 200 is cut there; + decodes it again for 640 x 480.
  ViewerResult up = RunViewer(RunIn(p, {"-vl", "b.gif", "c.gif"}, "+"));
  EXPECT_SCREEN(Snapshot(up, "0001"), Expected(p.B, 320, 200), "B in 320 x 200");
  EXPECT_TRUE(AnyOpen(BetweenKeyAndMode(up, "+", 1)));
  EXPECT_SCREEN(Snapshot(up, "0002"), Expected(p.B, 640, 480), "B decoded again for 640 x 480");
}

// A mode step cut short by Esc: B captured into 640 x 480, then + decodes it again for 800 x 600
// and Esc comes at the decode's first key check. The picker's first name, A, still gets its mode
// by size, as it does without the Esc.
TEST_P(Viewer, AModeStepCutShortByEscKeepsTheModeChoiceBySize) {
  Pictures p;
  for (const char* keys : {"- + @poll:1 Esc Enter", "- + Esc Enter"}) {
    SCOPED_TRACE(keys);
    ViewerResult result = RunViewer(RunIn(p, {"b.gif", "a.gif"}, keys));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ("open b.gif ok", BetweenKeyAndMode(result, "+", 1).at(0)) << "+ decodes B again";
    EXPECT_EQ("mode 2Eh", ShownModes(result).back());
    EXPECT_SCREEN(LastShown(result), Expected(p.A, 640, 480), "A in 640 x 480");
  }
}

TEST_P(Viewer, SlideShowAdvancesAfterTheDelayAndPausesOnAKey) {
  Pictures p;
  struct Case {
    const char* Name;
    std::string Keys;
    std::vector<std::string> Modes;   // modes set before the run ended
    const Fixture* Final;
    int W, H;
  };
  const Case cases[] = {
      {"key after half a second: still A", "@wait:500 q", {"mode 2Eh"}, &p.A, 640, 480},
      {"key after 1.5 s: B", "@wait:1500 q", {"mode 2Eh", "mode 30h"}, &p.B, 800, 600},
      {"key after 2.5 s: C", "@wait:2500 q", {"mode 2Eh", "mode 30h", "mode 2Eh"}, &p.C, 640, 480},
      {"Space pauses, Space resumes at once",
       "@wait:1500 Space Space @wait:200 q",
       {"mode 2Eh", "mode 30h", "mode 2Eh"},
       &p.C,
       640,
       480},
      {"another key pauses, one Space resumes",
       "@wait:1500 q Space @wait:200 y",
       {"mode 2Eh", "mode 30h", "mode 2Eh"},
       &p.C,
       640,
       480},
      // status checks: 3 in A's decode, 32 in B's pre-load, 10 slices, then the one right after
      // B's redisplay: the show pauses before stepping on, so the resume shows B again
      {"a key right after a redisplay",
       "@poll:46 q Space @wait:200 y",
       {"mode 2Eh", "mode 30h", "mode 30h"},
       &p.B,
       800,
       600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ViewerResult result = RunViewer(RunIn(p, {"-k", "-w100", "a.gif", "b.gif", "c.gif"}, c.Keys));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ(c.Modes, ShownModes(result));
    EXPECT_SCREEN(LastShown(result), Expected(*c.Final, c.W, c.H), c.Name);
  }
}

TEST_P(Viewer, OptionsEAndREndAtTheEndOfTheList) {
  Pictures p;
  ViewerResult keep = RunViewer(RunIn(p, {"-k", "-w100", "-e", "a.gif", "b.gif", "c.gif"}, ""));
  EXPECT_EQ(0, keep.ExitCode);
  EXPECT_EQ("exit 0", keep.Trace.back());
  EXPECT_EQ((std::vector<std::string>{"mode 2Eh", "mode 30h", "mode 2Eh"}), TraceLines(keep.Trace, "mode "));
  EXPECT_SCREEN(Snapshot(keep, "final"), Expected(p.C, 640, 480), "-e keeps the last picture");

  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string Keys;
    int Opens;   // files read before the end
  };
  const Case cases[] = {
      {"-r after the last picture", {"-r", "a.gif", "b.gif", "c.gif"}, "Space Space q", 4},
      {"-r with one file ends after its first picture", {"-r", "a.gif"}, "q", 1},
      {"-r slide show", {"-k", "-w100", "-r", "a.gif", "b.gif"}, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ViewerResult result = RunViewer(RunIn(p, c.Args, c.Keys));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ("exit 0", result.Trace.back());
    EXPECT_EQ("mode 03h", TraceLines(result.Trace, "mode ").back());
    ViewerRun reference = RunIn(p, c.Args, "");
    reference.HostArgs = {"--card=vga"};   // ends before it touches the screen
    std::string untouched = ReadTextFile(RunViewer(reference).SnapshotDir + "/final.txt");
    EXPECT_FALSE(untouched.empty());
    EXPECT_EQ(untouched, ReadTextFile(result.SnapshotDir + "/final.txt"));
    EXPECT_EQ(c.Opens, int(TraceLines(result.Trace, "open ").size()));
  }
}

TEST_P(Viewer, DeleteAsksAndDeletesOnlyTheShownFileOnY) {
  struct Case {
    const char* Answer;
    bool Deleted;
  };
  const Case cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"Esc", false}, {"Space", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    Pictures p;
    ViewerResult result = RunViewer(
        RunIn(p, {"a.gif", "b.gif", "c.gif"}, std::string("Space Ctrl-D ") + c.Answer + " Space Space Space"));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ(!c.Deleted, p.Disk.Exists("b.gif"));
    EXPECT_TRUE(p.Disk.Exists("a.gif"));
    EXPECT_TRUE(p.Disk.Exists("c.gif"));
    EXPECT_EQ(c.Deleted ? std::vector<std::string>{"delete b.gif"} : std::vector<std::string>{},
              TraceLines(result.Trace, "delete "));
    EXPECT_SCREEN(Snapshot(result, "0004"), Expected(p.B, 800, 600), "B again after the prompt");
    // the list keeps its three entries; a deleted B is skipped when its turn comes
    EXPECT_SCREEN(LastShown(result), c.Deleted ? Expected(p.C, 640, 480) : Expected(p.B, 800, 600),
                  "after C and A, B or what follows it");
  }
}

// A command-line name without extension: the file deleted is the one the reader opened.
TEST_P(Viewer, DeleteOfANameWithoutExtensionDeletesTheFileThatWasShown) {
  Pictures p;
  ViewerResult result = RunViewer(RunIn(p, {"a", "c.gif"}, "Ctrl-D y"));
  EXPECT_FALSE(p.Disk.Exists("a.gif"));
  EXPECT_TRUE(p.Disk.Exists("c.gif"));
  EXPECT_EQ((std::vector<std::string>{"delete a.gif"}), TraceLines(result.Trace, "delete "));
}

TEST_P(Viewer, InformationLineCoversTheCornerAndLeavesThePictureAsItWas) {
  Pictures p;
  ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif"}, "I q"));
  ScreenImage before = Snapshot(result, "0001"), info = Snapshot(result, "0002"), after = Snapshot(result, "0003");
  EXPECT_SCREEN(before, Expected(p.A, 640, 480), "A");
  EXPECT_SCREEN(after, before, "after the information line");
  ASSERT_EQ(before.Rgb.size(), info.Rgb.size());
  size_t band = size_t(640) * 14 * 3;
  EXPECT_NE(std::vector<uint8_t>(before.Rgb.begin(), before.Rgb.begin() + long(band)),
            std::vector<uint8_t>(info.Rgb.begin(), info.Rgb.begin() + long(band)));
  EXPECT_EQ(std::vector<uint8_t>(before.Rgb.begin() + long(band), before.Rgb.end()),
            std::vector<uint8_t>(info.Rgb.begin() + long(band), info.Rgb.end()));
}

TEST_P(Viewer, UDropsThePictureOnTheScreen) {
  Pictures p;
  ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif", "c.gif"}, "U Space Space Space"));
  EXPECT_SCREEN(Snapshot(result, "0002"), Expected(p.A, 640, 480), "A stays on the screen");
  EXPECT_SCREEN(Snapshot(result, "0003"), Expected(p.B, 800, 600), "B after the drop");
  EXPECT_SCREEN(Snapshot(result, "0004"), Expected(p.C, 640, 480), "C");
  EXPECT_SCREEN(LastShown(result), Expected(p.B, 800, 600), "B again: A is gone");
  EXPECT_EQ(1, int(TraceLines(result.Trace, "open a.gif").size()));
}

// Keys typed while a picture decodes (@poll: the n-th keyboard status check). A has 48 rows,
// so the first decode looks three times; the fourth look is the first of B's pre-load.
TEST_P(Viewer, KeysDuringADecodeActAsTheKeyTablesSay) {
  Pictures p;
  struct Case {
    const char* Name;
    std::string Keys;
    const Fixture* Final;
    int W, H;
  };
  const Case cases[] = {
      {"Backspace during the pre-load shows the picture before A", "@poll:4 Backspace", &p.C, 640, 480},
      {"Space during the pre-load waits for it", "@poll:4 Space", &p.B, 800, 600},
      {"U during the first decode drops A", "@poll:2 u Space Space Space", &p.B, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif", "c.gif"}, c.Keys));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_SCREEN(LastShown(result), Expected(*c.Final, c.W, c.H), c.Name);
  }
  ViewerResult esc = RunViewer(RunIn(p, {"a.gif", "b.gif"}, "@poll:2 Esc"));
  EXPECT_EQ(0, esc.ExitCode);
  EXPECT_EQ((std::vector<std::string>{"open a.gif ok"}), TraceLines(esc.Trace, "open "));
  EXPECT_EQ("mode 03h", TraceLines(esc.Trace, "mode ").back());
}

TEST_P(Viewer, EntriesThatDoNotLoadAreSkipped) {
  Pictures p;
  p.Disk.Write("broken.gif", std::string("GIF89a\x10\x00\x10\x00\xF0\x00\x00", 13));
  ViewerResult mixed =
      RunViewer(RunIn(p, {"missing.gif", "a.gif", "broken.gif", "nothing.gif", "c.gif"}, "Space Space"));
  EXPECT_EQ(0, mixed.ExitCode);
  EXPECT_SCREEN(Snapshot(mixed, "0001"), Expected(p.A, 640, 480), "A, after a missing file");
  EXPECT_SCREEN(Snapshot(mixed, "0002"), Expected(p.C, 640, 480), "C, past a broken and a missing file");
  EXPECT_SCREEN(Snapshot(mixed, "0003"), Expected(p.A, 640, 480), "A again");

  ViewerResult none = RunViewer(RunIn(p, {"missing.gif", "broken.gif"}, "Esc"));
  EXPECT_EQ(0, none.ExitCode);
  EXPECT_EQ("exit 0", none.Trace.back());
  EXPECT_EQ((std::vector<std::string>{"open missing.gif fail", "open missing.gif.gif fail", "open broken.gif ok"}),
            TraceLines(none.Trace, "open "));
  EXPECT_TRUE(TraceLines(none.Trace, "mode ").empty());
}

// S switches the stretch on for the next redisplay; switched off, the picture on the screen is
// shown as it is, and the next Space shows the next picture. A mode step with the stretch on
// keeps the picture whole.
TEST_P(Viewer, StretchOffShowsThePictureAsItIsAndSpaceMovesOn) {
  Pictures p;
  ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif", "c.gif"}, "S Space S Space S Space - S"));
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_SCREEN(Snapshot(result, "0002"), Expected(p.A, 640, 480), "S: nothing redrawn yet");
  EXPECT_SCREEN(Snapshot(result, "0003"), Expected(p.B, 800, 600, 0, true), "B stretched");
  EXPECT_SCREEN(Snapshot(result, "0004"), Expected(p.B, 800, 600), "S: B as it is");
  EXPECT_SCREEN(Snapshot(result, "0005"), Expected(p.C, 640, 480), "Space: C, not B again");
  EXPECT_SCREEN(Snapshot(result, "0007"), Expected(p.A, 640, 480, 0, true), "A stretched");
  EXPECT_SCREEN(Snapshot(result, "0008"), Expected(p.A, 320, 200, 0, true), "- : A stretched in 320 x 200");
  EXPECT_SCREEN(Snapshot(result, "0009"), Expected(p.A, 320, 200), "S: A as it is in 320 x 200");
}

// Keys that stop a pre-load act as they would after it, and a store the stop left half filled
// is never shown as a picture.
TEST_P(Viewer, KeysThatStopAPreloadActAsAfterIt) {
  Pictures p;
  struct Case {
    const char* Name;
    std::string Keys;
    const Fixture* Final;
    int W, H;
    bool Stretch;
  };
  const Case cases[] = {
      {"R during the pre-load, then Space: the picture before A", "@poll:4 R Space", &p.C, 640, 480, false},
      {"S during the pre-load, then Space: B whole, stretched", "@poll:5 S Space", &p.B, 800, 600, true},
      {"- during the pre-load: A captured into 320 x 200", "@poll:5 -", &p.A, 320, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif", "c.gif"}, c.Keys));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_SCREEN(LastShown(result), Expected(*c.Final, c.W, c.H, 0, c.Stretch), c.Name);
  }
}

// The only file deleted: the store still holds it for one Space; after that no pre-load finds a
// picture, and Space leaves the screen as it is instead of drawing a store that holds none.
TEST_P(Viewer, AdvanceAfterAPreloadThatFoundNothingKeepsTheScreen) {
  Pictures p;
  ViewerResult result = RunViewer(RunIn(p, {"a.gif"}, "Ctrl-D y Space Space Space"));
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_FALSE(p.Disk.Exists("a.gif"));
  for (int n : {3, 4, 5, 6}) EXPECT_SCREEN(Snapshot(result, SnapshotName(n)), Expected(p.A, 640, 480), SnapshotName(n));
  EXPECT_EQ((std::vector<std::string>{"mode 2Eh", "mode 2Eh"}), ShownModes(result));
}

// The fixture as a GIF stream, to be changed before it is written.
GifStream StreamOf(const Fixture& f) { return OneImageStream(f.Width, f.Height, f.Pixels, f.Palette, f.Interlaced); }

// Image data as other encoders write them: beginning with a pixel code, no clear code before
// it, or holding more rows than the logical screen (twelve more and part of another). The
// picture alone is shown, the background around it untouched, first decoded to the screen and
// then from the store.
TEST_P(Viewer, ImageDataFromOtherEncodersShowJustThePicture) {
  struct Case {
    const char* Name;
    bool Interlaced;
    int MinCodeSize;
    bool FirstClear;
    int ExtraPixels;
  };
  const Case cases[] = {
      {.Name = "no clear code first, code size 4",
       .Interlaced = false,
       .MinCodeSize = 0,
       .FirstClear = false,
       .ExtraPixels = 0},
      {.Name = "no clear code first, interlaced, code size 8",
       .Interlaced = true,
       .MinCodeSize = 8,
       .FirstClear = false,
       .ExtraPixels = 0},
      {.Name = "more rows than the picture",
       .Interlaced = false,
       .MinCodeSize = 0,
       .FirstClear = true,
       .ExtraPixels = 12 * 200 + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Pictures p;
    Fixture f = MakeFixture(200, 150, 5, c.Interlaced);
    GifStream s = StreamOf(f);
    GifImage& image = s.Images[0];
    image.FirstClear = c.FirstClear;
    image.MinCodeSize = c.MinCodeSize;
    s.ScreenHeight = uint16_t(f.Height);
    image.Height = uint16_t(f.Height + (c.ExtraPixels + f.Width - 1) / f.Width);
    for (int i = 0; i < c.ExtraPixels; ++i) image.Pixels.push_back(uint8_t(1 + i % 15));
    p.Disk.Write("n.gif", EncodeGif(s));
    ViewerResult result = RunViewer(RunIn(p, {"n.gif", "a.gif"}, "Space Space"));
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_SCREEN(Snapshot(result, "0001"), Expected(f, 640, 480), "decoded to the screen");
    EXPECT_SCREEN(Snapshot(result, "0002"), Expected(p.A, 640, 480), "A");
    EXPECT_SCREEN(Snapshot(result, "0003"), Expected(f, 640, 480), "from the store");
  }
}

// Ctrl-D after U: the picture on the screen is no longer in the play list, and the file asked
// about (and deleted on y) is still the dropped picture's; no other file is touched. Once the
// next picture is shown, Ctrl-D acts on that one.
TEST_P(Viewer, DeleteAfterADropDeletesThePictureOnTheScreen) {
  struct Case {
    const char* Name;
    std::string Keys;
    std::vector<std::string> Deleted;
  };
  const Case cases[] = {
      {"B shown and dropped", "Space U Ctrl-D y", {"b.gif"}},
      {"A dropped during its own decode", "@poll:2 u Ctrl-D y", {"a.gif"}},
      {"U twice", "Space U U Ctrl-D y", {"b.gif"}},
      {"answered n", "Space U Ctrl-D n", {}},
      {"the next picture shown", "Space U Space Ctrl-D y", {"c.gif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Pictures p;
    ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif", "c.gif"}, c.Keys));
    EXPECT_EQ(0, result.ExitCode);
    std::vector<std::string> deleted;
    for (const std::string& line : TraceLines(result.Trace, "delete ")) deleted.push_back(line.substr(7));
    EXPECT_EQ(c.Deleted, deleted);
    for (const char* f : {"a.gif", "b.gif", "c.gif"})
      EXPECT_EQ(std::count(c.Deleted.begin(), c.Deleted.end(), f) == 0, p.Disk.Exists(f)) << f;
  }
  // The picture stays on the screen through the prompt; the list goes on without it.
  Pictures p;
  ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif", "c.gif"}, "Space U Ctrl-D y Space Space"));
  EXPECT_SCREEN(Snapshot(result, "0005"), Expected(p.B, 800, 600), "B after the prompt");
  EXPECT_SCREEN(Snapshot(result, "0006"), Expected(p.C, 640, 480), "C");
  EXPECT_SCREEN(LastShown(result), Expected(p.A, 640, 480), "A: B is out of the list");
}

// S switches the stretch on for the next redisplay only; S again captures the screen as it was
// drawn. After each key the screen shows the picture unstretched or, when it was redisplayed
// with the stretch on, stretched.
TEST_P(Viewer, StretchToggledTwiceKeepsThePictureWhole) {
  Pictures p;
  struct Shown {
    const Fixture* Picture;
    int W, H;
    bool Stretch;
  };
  const Shown a{&p.A, 640, 480, false}, b{&p.B, 800, 600, false}, bStretched{&p.B, 800, 600, true};
  struct Case {
    std::string Keys;
    std::vector<Shown> Screens;   // the start, then after each key
  };
  const Case cases[] = {
      {"S S Space", {a, a, a, b}},
      {"S S S S", {a, a, a, a, a}},
      {"S Space S", {a, a, bStretched, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    ViewerResult result = RunViewer(RunIn(p, {"a.gif", "b.gif", "c.gif"}, c.Keys));
    EXPECT_EQ(0, result.ExitCode);
    for (size_t i = 0; i < c.Screens.size(); ++i) {
      const Shown& want = c.Screens[i];
      EXPECT_SCREEN(Snapshot(result, SnapshotName(int(i + 1))),
                    Expected(*want.Picture, want.W, want.H, 0, want.Stretch), "screen " + std::to_string(i + 1));
    }
  }
}

INSTANTIATE_FOR_BOTH_VIEWERS(Viewer);

}   // namespace
