// Commands cut short: Esc (a restart of the command loop) or Break (the end of the program) at
// every keyboard status check inside a mode step, the stretch key and a pre-load, and at the
// prompt of a key check. The settings and the screen's mode and centring those commands change
// for a while come back however the command is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "control/keys.h"
#include "control/navigation.h"
#include "display/mode_set.h"
#include "shell/startup.h"
#include "store/line_store.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

struct Geometry {
  uint16_t ModeNumber, ModeWidth, ModeHeight;
  int16_t OffsetX, OffsetY;
  bool operator==(const Geometry&) const = default;
};

Geometry GeometryOf(const VideoStateRecord& video) {
  return {video.ModeNumber, video.ModeWidth, video.ModeHeight, video.OffsetX, video.OffsetY};
}

void SetGeometry(VideoStateRecord& video, const Geometry& g) {
  video.ModeNumber = g.ModeNumber;
  video.ModeWidth = g.ModeWidth;
  video.ModeHeight = g.ModeHeight;
  video.OffsetX = g.OffsetX;
  video.OffsetY = g.OffsetY;
}

// A (64 x 48) shows in 640 x 480; B (700 x 660) in 1024 x 768, also under -v1, and stretched it
// is taller than that. A mode step captures the screen when the picture is all on it, so B is
// decoded again by a step from a mode smaller than B (800 x 600) and by the stretch switched off.
constexpr Geometry AShown{Mode640x480x256, 640, 480, 288, 216};

struct Ending {
  const char* Key;
  int SnapshotsWhenAtACheck;   // the blocking reads of a run whose key came at a status check
};

class CutShort : public testing::Test {
 protected:
  void SetUp() override {
    disk_.Write("a.gif", Picture(64, 48));
    disk_.Write("b.gif", Picture(700, 660));
  }

  static std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> pixels(size_t(w * h));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 7 % 16);
    return MakeGif(w, h, pixels, 16);
  }

  HarnessResult Run(const std::vector<std::string>& args, const std::string& keys) {
    HarnessOptions options;
    options.Config.StartDir = disk_.Path();
    options.Args = args;
    options.Keys = keys;
    return RunProgram(options);
  }

  TempDir disk_;
};

// Whether `line` comes between the command's key (its last `key NAME` line before the cut) and
// the key that cut it.
bool BetweenCommandAndCut(const HarnessResult& run, const std::string& command, const std::string& cut,
                          const std::string& line) {
  bool seen = false;
  for (const std::string& l : run.Trace) {
    if (l == "key " + cut) return seen;
    if (l == "key " + command) seen = false;
    else if (l == line) seen = true;
  }
  return seen;
}

// Esc and Break at each status check after the command key: the check count grows until the key
// arrives at the next blocking read instead (a Break then comes as the script's last key).
TEST_F(CutShort, AModeStepOrTheStretchLeavesTheModeChoiceAsItWas) {
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string Keys;      // up to and with the command's key
    std::string Command;   // the command's key as the trace names it
    int KeysBefore;        // keys read before the cut
    uint16_t Auto, OneLarger;
  };
  const Case cases[] = {
      {"- + on B: + decodes it again", {"b.gif", "a.gif"}, "- +", "+", 2, 1, 0},
      {"- - on B: the second - decodes it again", {"b.gif", "a.gif"}, "- -", "-", 2, 1, 0},
      {"- - on B under -v1", {"-v1", "b.gif", "a.gif"}, "- -", "-", 2, 0, 1},
      {"S off on B stretched: decoded again", {"b.gif", "a.gif"}, "S Space Space S", "S", 4, 1, 0},
      {"S off under -v1", {"-v1", "b.gif", "a.gif"}, "S Space Space S", "S", 4, 0, 1},
  };
  const Ending endings[] = {{"Break", 0}, {"Esc", 1}};
  for (const Case& c : cases) {
    for (const Ending& e : endings) {
      SCOPED_TRACE(std::string(c.Name) + ", " + e.Key);
      int inside = 0;   // cuts before the command's own work was done
      for (int n = 1;; ++n) {
        ASSERT_LT(n, 1000) << "no end to the status checks";
        const HarnessResult run = Run(c.Args, c.Keys + " @poll:" + std::to_string(n) + " " + e.Key);
        SCOPED_TRACE("@poll:" + std::to_string(n));
        EXPECT_EQ(0, run.ExitCode);
        EXPECT_EQ(c.Auto, Settings.AutoMode);
        EXPECT_EQ(c.OneLarger, Settings.ModeOneLarger);
        if (run.Snapshots != c.KeysBefore + e.SnapshotsWhenAtACheck) break;
        // the pre-load of the next picture (a.gif) is the work after the command
        if (!BetweenCommandAndCut(run, c.Command, e.Key, "open a.gif ok")) ++inside;
      }
      EXPECT_GT(inside, 0) << "no cut came inside the command";
    }
  }
}

// A pre-load decodes B in its own mode and centring while the screen shows A: a cut in the
// middle of it, or at the prompt of I during it, leaves the screen's.
TEST_F(CutShort, APreloadLeavesTheScreensModeAndCentring) {
  struct Case {
    const char* Name;
    std::string Cut, After;   // the key that comes at the status check, and what follows
    int SnapshotsWhenAtACheck;
  };
  const Case cases[] = {
      {"Esc in the pre-load", "Esc", "", 1},
      {"Break in the pre-load", "Break", "", 0},
      {"Break at the prompt of I", "i", " Break", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int inside = 0;
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 1000) << "no end to the status checks";
      const HarnessResult run = Run({"a.gif", "b.gif"}, "@poll:" + std::to_string(n) + " " + c.Cut + c.After);
      SCOPED_TRACE("@poll:" + std::to_string(n));
      EXPECT_EQ(0, run.ExitCode);
      EXPECT_EQ(AShown, GeometryOf(VideoState));
      if (TraceCount(run.Trace, "open b.gif ok") == 0) continue;   // cut while A was decoded
      if (run.Snapshots > c.SnapshotsWhenAtACheck) break;          // the key came at the blocking read
      ++inside;
    }
    EXPECT_GT(inside, 0) << "no cut came inside the pre-load";
  }
}

// The information key's prompt during a pre-load is drawn in the screen's geometry; the decoding
// picture's comes back when Esc answers the prompt and when Break ends the program there. (Only
// Break can leave the prompt early: Esc is the prompt's answer.)
TEST_F(CutShort, AKeyChecksPromptLeavesTheDecodingPicturesGeometry) {
  constexpr Geometry decoding{Mode800x600x256, 800, 600, 50, 20};
  for (const char* answer : {"Esc", "Break"}) {
    SCOPED_TRACE(answer);
    HarnessOptions options;
    options.Keys = std::string("i ") + answer;
    KeyResult result = KeyResult::Stop;
    HarnessResult run = RunBody(options, [&] {
      LineStore.StoreActive = 1;
      SetGeometry(VideoState, decoding);
      SetGeometry(PreloadState.ScreenVideo, AShown);
      KeySlot.Key = -1;
      result = KeyCheckToStore();
    });
    EXPECT_EQ(decoding, GeometryOf(VideoState));
    const bool broke = std::string(answer) == "Break";
    EXPECT_EQ(broke ? 0 : -1, run.ExitCode);
    if (!broke) {
      EXPECT_EQ(KeyResult::GoOn, result) << "Esc answers the prompt; the decode goes on";
    }
  }
}

}   // namespace
