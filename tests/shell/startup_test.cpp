// Start-up: every exit before the command loop with its exact message and code, the text screen
// left as it was, and the store sized for the largest mode of the card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/mode_set.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

struct StartupCase {
  const char* Name;
  CardKind Card;
  uint32_t XmsKb, EmsKb;
  std::vector<std::string> Args;
  const char* Stderr;
  const char* AllocTrace;   // the allocation the trace must show, or null for none
};

HarnessOptions Options(const StartupCase& c) {
  HarnessOptions options;
  options.Config.Card = c.Card;
  options.Config.XmsKb = c.XmsKb;
  options.Config.EmsKb = c.EmsKb;
  options.Args = c.Args;
  return options;
}

bool Allocated(const HarnessResult& result) {
  for (const std::string& line : result.Trace)
    if (line.find(" alloc ") != std::string::npos && line.find("fail") == std::string::npos) return true;
  return false;
}

TEST(Startup, EveryStartupExitHasItsMessageCodeTwoAndTheScreenAsItWas) {
  const StartupCase cases[] = {
      {"no SuperVGA", CardKind::Vga, 4096, 4096, {}, "SuperVGA not detected\n", nullptr},
      {"card without modes", CardKind::Trident, 4096, 4096, {}, "video card does not support mode 101\n", nullptr},
      {"Cirrus Logic card", CardKind::Cirrus, 4096, 4096, {}, "video card does not support mode 101\n", nullptr},
      {"mode of the option missing",
       CardKind::Ati,
       4096,
       4096,
       {"-vx"},
       "video card does not support mode 105\n",
       nullptr},
      {"no EMS manager",
       CardKind::Et4000,
       4096,
       0,
       {"-me"},
       "EMS memory not detected.  Try using the /mx switch.\n",
       nullptr},
      {"no XMS driver",
       CardKind::Et4000,
       0,
       4096,
       {},
       "XMS memory not detected.  Try using the /me switch.\n",
       nullptr},
      {"too little XMS",
       CardKind::Et4000,
       512,
       4096,
       {"a.gif"},
       "can't allocate enough XMS memory\ntry using the /me switch.\n",
       "xms alloc 768 -> fail"},
      {"too little XMS for the ATI modes",
       CardKind::Ati,
       256,
       4096,
       {},
       "can't allocate enough XMS memory\ntry using the /me switch.\n",
       "xms alloc 469 -> fail"},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    HarnessOptions options = Options(c);
    const std::vector<std::string> start = RunBody(options, [] {}).Text;
    HarnessResult result = RunProgram(options);
    EXPECT_EQ(2, result.ExitCode);
    EXPECT_EQ(c.Stderr, result.Stderr);
    EXPECT_TRUE(result.TextMode);
    EXPECT_EQ(start, result.Text);
    for (const std::string& line : result.Trace) EXPECT_NE(0u, line.rfind("mode ", 0)) << line;
    if (c.AllocTrace) {
      EXPECT_EQ(1, TraceCount(result.Trace, c.AllocTrace));
    }
    EXPECT_FALSE(Allocated(result));
  }
}

// The manager refuses the pages: the driver ends the program itself, after text mode 3 and the
// saved screen are back.
TEST(Startup, EmsRefusingThePagesEndsInTheDriver) {
  const StartupCase c = {"", CardKind::Et4000, 4096, 256, {"-me"}, nullptr, nullptr};
  HarnessOptions options = Options(c);
  const std::vector<std::string> start = RunBody(options, [] {}).Text;
  HarnessResult result = RunProgram(options);
  EXPECT_EQ(2, result.ExitCode);
  EXPECT_EQ("unable to allocate 48 16K pages of EMS memory\n", result.Stderr);
  EXPECT_EQ(1, TraceCount(result.Trace, "ems alloc 48 -> fail"));
  EXPECT_EQ(1, TraceCount(result.Trace, "mode 03h"));
  EXPECT_TRUE(result.TextMode);
  EXPECT_EQ(start, result.Text);
  EXPECT_FALSE(Allocated(result));
}

TEST(Startup, StoreIsSizedForTheLargestModeOfTheCard) {
  const StartupCase cases[] = {
      {"XMS on an ET4000", CardKind::Et4000, 4096, 4096, {"-k"}, nullptr, "xms alloc 768 -> 1"},
      {"XMS on an ATI", CardKind::Ati, 4096, 4096, {}, nullptr, "xms alloc 469 -> 1"},
      {"EMS on an ET4000", CardKind::Et4000, 4096, 4096, {"-me"}, nullptr, "ems alloc 48 -> 1"},
      {"EMS on an ATI", CardKind::Ati, 4096, 4096, {"-mE", "-mx", "-ME"}, nullptr, "ems alloc 38 -> 1"},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    HarnessResult result = RunProgram(Options(c));
    EXPECT_EQ(1, TraceCount(result.Trace, c.AllocTrace));
    // start-up went through: nothing on standard error but what the picker may report later
    EXPECT_EQ("", result.Stderr.substr(0, result.Stderr.find("no files found")));
  }
}

// Ctrl-Break while the viewer waits with a picture on the screen: code 0 at once, the saved
// screen back with the cursor one row above where the run found it, the block freed once.
TEST(Startup, BreakAfterStartupRestoresTheScreenWithTheCursorOneRowUp) {
  TempDir dir;
  std::vector<uint8_t> pixels(32 * 20, 3);
  dir.Write("PIC.GIF", MakeGif(32, 20, pixels, 4));
  HarnessOptions options;
  options.Config.StartDir = dir.Path();
  options.Args = {"PIC.GIF"};
  options.Keys = "Break";
  uint16_t row = 0, column = 0;
  std::vector<std::string> start = RunBody(options, [&] {
                                     row = CursorRow();
                                     column = CursorColumn();
                                   }).Text;
  ASSERT_GT(row, 0);
  HarnessResult result = RunProgram(options);
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_FALSE(result.Flushed);
  EXPECT_TRUE(result.TextMode);
  EXPECT_EQ(start, result.Text);
  EXPECT_EQ(row - 1, CursorRow());
  EXPECT_EQ(column, CursorColumn());
  EXPECT_EQ(1, TraceCount(result.Trace, "xms free 1"));
  EXPECT_EQ(1, TraceCount(result.Trace, "xms alloc 768 -> 1"));
}

}   // namespace
