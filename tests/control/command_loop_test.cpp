// The command loop in-process: ESC abandons a decode with its file closed and reaches the
// restart, which with an empty play list runs the picker; ESC there ends on the text screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif/reader.h"
#include "pc/dos.h"
#include "pc/test_hooks.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

TEST(CommandLoop, EscDuringADecodeClosesTheFileAndEndsThroughTheRestart) {
  TempDir disk;
  std::vector<uint8_t> pixels(64 * 48);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 7);
  disk.Write("a.gif", MakeGif(64, 48, pixels, 8));
  disk.Write("b.gif", MakeGif(64, 48, pixels, 8));
  struct Case {
    const char* Name;
    std::string Keys;
    int NextOpened;   // times b.gif was opened
  };
  const Case cases[] = {
      {"first decode, to the screen", "@poll:2 Esc Esc", 0},
      {"pre-load, into the store", "@poll:4 Esc Esc", 1},
      {"waiting for a key", "Esc Esc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HarnessOptions options;
    options.Config.StartDir = disk.Path();
    options.Args = {"a.gif", "b.gif"};
    options.Keys = c.Keys;
    HarnessResult run = RunProgram(options);
    EXPECT_EQ(0, run.ExitCode);
    EXPECT_TRUE(run.Flushed) << "ended by the program, not by the break";
    EXPECT_EQ(0, DosQuery().OpenFiles);
    EXPECT_EQ(-1, GifReader.Handle);
    EXPECT_TRUE(run.TextMode);
    EXPECT_EQ(2, TraceCount(run.Trace, "key Esc")) << "one for the viewer, one for the picker";
    EXPECT_EQ(c.NextOpened, TraceCount(run.Trace, "open b.gif ok"));
    EXPECT_EQ("exit 0", run.Trace.back());
  }
}

}   // namespace
