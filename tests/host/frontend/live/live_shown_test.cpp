// What the window's title and the page's status say of the screen: the host's own name of the
// picture on the screen or of the name under the picker's cursor, and the prompt line, followed
// through whole runs of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/frontend/live/live_shown.h"
#include "pc/bios.h"
#include "pc/screen.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace {

// What was shown while the program waited for each key, by the key that then came.
struct Seen {
  std::string Key, Name, Prompt;
  std::string Shows;   // "text", or the colour at the screen's centre
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "{" << seen.Key << ": \"" << seen.Name << "\", \"" << seen.Prompt << "\", " << seen.Shows << "}";
}

// The picture on a graphics screen by the colour at its centre (the pictures are one colour each).
std::string Shows() {
  if (CurrentScreenMode().Text) return "text";
  ScreenImage image;
  RenderScreen(image);
  const uint8_t* rgb = &image.Rgb[3 * (size_t(image.Height / 2) * size_t(image.Width) + size_t(image.Width / 2))];
  if (rgb[0] > 128 && rgb[1] < 64 && rgb[2] < 64) return "red";
  if (rgb[0] < 64 && rgb[1] > 128 && rgb[2] < 64) return "green";
  if (rgb[0] < 64 && rgb[1] < 64 && rgb[2] > 128) return "blue";
  return "other";
}

// A picture of one colour (red, green, blue as 0xFF0000 ...).
std::vector<uint8_t> OneColour(uint32_t colour) {
  const std::vector<uint8_t> palette = {0, 0, 0, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
  return MakeGif(640, 480, std::vector<uint8_t>(640 * 480, 1), palette);
}

std::vector<Seen> RunAndWatch(const TempDir& disk, const std::string& keys, std::vector<std::string> args = {}) {
  std::vector<Seen> seen;
  HarnessOptions options;
  options.Config.StartDir = disk.Path();
  options.Args = std::move(args);
  options.Keys = keys;
  options.OnTrace = [&](const std::string& line) {
    if (line.rfind("key ", 0) != 0) return;
    LiveLookAtShown();
    seen.push_back(Seen{line.substr(4), LiveShown.Name, LiveShown.Prompt, Shows()});
  };
  LiveShownReset();
  RunProgram(options);
  return seen;
}

// The picker names the file under its cursor and its preview the file previewed; the viewer the
// picture on the screen through the skip of a file that is not a GIF, R, the mode steps, the
// information line and Delete (the deleted picture keeps its name while it stays on the screen).
TEST(LiveShown, TheNameFollowsTheFileOnTheScreen) {
  TempDir disk;
  disk.Write("pics/animation one.gif", OneColour(0xFF0000));
  disk.Write("pics/animation two.gif", OneColour(0x00FF00));
  disk.Write("pics/broken one.gif", std::string("not a picture"));
  disk.Write("pics/Sunset at the beach.gif", OneColour(0x0000FF));
  const std::string one = "animation one.gif", two = "animation two.gif", broken = "broken one.gif",
                    sunset = "Sunset at the beach.gif";
  // each key, and what was shown while the program waited for it
  // clang-format off
  const std::vector<Seen> expected = {
      {"Down", one, "", "text"},
      {"p", two, "", "text"},
      {"Esc", two, "", "green"},   // the preview
      {"Up", two, "", "text"},
      {"Space", one, "", "text"},   // picks all four in name order
      {"Space", two, "", "text"},
      {"Space", broken, "", "text"},
      {"Space", sunset, "", "text"},
      {"Enter", sunset, "", "text"},
      {"Space", one, "", "red"},
      {"Space", two, "", "green"},   // broken one.gif is skipped
      {"R", sunset, "", "blue"},
      {"Space", sunset, "", "blue"},
      {"z", sunset, "", "blue"},
      {"x", sunset, "", "blue"},
      {"i", sunset, "", "blue"},
      {"n", sunset, "SUNSET~1 640x480x2 0K", "blue"},
      {"Ctrl-D", sunset, "", "blue"},
      {"y", sunset, "Delete PICS\\SUNSET~1.GIF?", "blue"},
      {"Space", sunset, "", "blue"},   // deleted, and still on the screen
      {"Esc", two, "", "green"},
      {"Break", broken, "", "text"},   // the picker again, where the cursor was left
  };
  // clang-format on
  std::string keys;
  for (const Seen& step : expected) keys += step.Key == "Break" ? "" : step.Key + " ";
  EXPECT_EQ(RunAndWatch(disk, keys, {"-d", "pics"}), expected);
}

// A folder named on the command line: the names come from there; a name that is not UTF-8 is
// made so; an entry deleted in the picker shows as the picker shows it, with its "?".
TEST(LiveShown, NamesFromAFolderOfTheListAndAfterADeleteInThePicker) {
  TempDir disk;
  disk.Write("my pictures/caf\xE9 at night.gif", OneColour(0xFF0000));
  disk.Write("my pictures/Long Name Here.gif", OneColour(0x00FF00));
  const std::string cafe = "caf\uFFFD at night.gif", other = "Long Name Here.gif";
  // clang-format off
  const std::vector<Seen> expected = {
      {"Down", cafe, "", "text"},
      {"Up", other, "", "text"},
      {"Enter", cafe, "", "text"},
      {"Esc", cafe, "", "red"},
      {"Ctrl-D", cafe, "", "text"},
      {"y", cafe, "Delete MYPICT~1\\CAF_AT~1.GIF?", "text"},
      {"Down", "?AF_AT~1.GIF", "", "text"},
      {"Break", other, "", "text"},
  };
  // clang-format on
  EXPECT_EQ(RunAndWatch(disk, "Down Up Enter Esc Ctrl-D y Down", {"-d", "my pictures"}), expected);
}

void SetMode(uint16_t mode) {
  Regs regs;
  regs.AX = mode;
  Int10(regs);
}

// Before the program shows a file, and on a text screen that is not the picker's: no name.
TEST(LiveShown, NoNameBeforeAFileIsShown) {
  RunBody({}, [] {
    LiveShownReset();
    EXPECT_FALSE(LiveLookAtShown()) << "a text screen";
    SetMode(0x13);
    EXPECT_FALSE(LiveLookAtShown()) << "a graphics screen";
    EXPECT_EQ(LiveShown.Name, "");
    EXPECT_EQ(LiveShown.Prompt, "");
  });
}

TEST(LiveShown, TextIsMadeValidUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain.gif", "plain.gif"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8C\x85.gif", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8C\x85.gif"},
      {"caf\xE9.gif", "caf\uFFFD.gif"},                   // Latin-1
      {"\xC0\xAF", "\uFFFD\uFFFD"},                       // an overlong "/"
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},             // the same in three bytes
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},             // a surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},   // past U+10FFFF
      {"end \xE2\x80", "end \uFFFD\uFFFD"},               // cut short
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(LiveValidUtf8(text), valid) << text;
  EXPECT_EQ(LiveFileName("/home/a/b c.gif"), "b c.gif");
  EXPECT_EQ(LiveFileName("PICS\\SUNSET~1.GIF"), "SUNSET~1.GIF");
}

}   // namespace
