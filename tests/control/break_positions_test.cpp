// Ctrl-Break at every point of a viewer session and of a slide show, in both stores: as each key
// of the script in turn, and at each keyboard status check after each key (inside decodes,
// redisplays and slide-show waits). Every run ends with code 0, the store freed, text mode 3 and
// the power-on text screen back, and the trace ends with the break's own cleanup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/ems_manager.h"
#include "pc/screen.h"
#include "pc/test_hooks.h"
#include "pc/xms_manager.h"
#include "shell/startup.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

struct Session {
  const char* Name;
  std::vector<std::string> Args;
  std::vector<std::string> Keys;   // the script the breaks are put into
  const char* Free;                // the trace line of the store's release
};

const Session Sessions[] = {
    {"viewer, XMS", {"A.GIF", "B.GIF", "C.GIF"}, {"Space", "Backspace", "+", "S", "I", "Space"}, "xms free 1"},
    {"viewer, EMS", {"-me", "A.GIF", "B.GIF", "C.GIF"}, {"Space", "Backspace", "+", "S", "I", "Space"}, "ems free 1"},
    {"slide show, XMS", {"-k", "-w30", "-r", "A.GIF", "B.GIF", "C.GIF"}, {}, "xms free 1"},
    {"slide show, EMS", {"-me", "-k", "-w30", "-r", "A.GIF", "B.GIF", "C.GIF"}, {}, "ems free 1"},
};

// True when the run was ended by the script's Break.
bool BrokeOff(const HarnessResult& result) { return !result.Flushed && TraceCount(result.Trace, "key Break") == 1; }

class BreakPositions : public testing::Test {
 protected:
  void SetUp() override {
    disk_.Write("A.GIF", Fixture(40, 150, 1, false));
    disk_.Write("B.GIF", Fixture(50, 130, 5, true));
    disk_.Write("C.GIF", Fixture(30, 170, 9, false));
  }

  static std::vector<uint8_t> Fixture(int w, int h, int seed, bool interlaced) {
    std::vector<uint8_t> pixels(size_t(w * h));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i / 3 + size_t(seed)) % 16);
    GifOptions options;
    options.Interlaced = interlaced;
    return MakeGif(w, h, pixels, 16, options);
  }

  // Runs the session with the script; checks the end as the design gives it for a Break and
  // returns the run (the caller checks that the Break was the key that ended it).
  HarnessResult RunAndCheck(const Session& session, const std::string& keys) {
    SCOPED_TRACE("keys \"" + keys + "\"");
    HarnessOptions options;
    options.Config.StartDir = disk_.Path();
    options.Args = session.Args;
    options.Keys = keys;
    std::vector<std::string> args = {"VIEWER"};
    args.insert(args.end(), options.Args.begin(), options.Args.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> powerOn;
    HarnessResult result = RunBody(options, [&] {
      RenderText(powerOn);
      ProgramMain(int(args.size()), argv.data());
    });
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ("", result.Stderr);
    EXPECT_TRUE(result.TextMode);
    EXPECT_EQ(3, CurrentBiosMode());
    EXPECT_EQ(powerOn, result.Text);
    EXPECT_FALSE(EmsAnyAllocated());
    EXPECT_FALSE(XmsAnyAllocated());
    EXPECT_EQ(0, DosQuery().OpenFiles);
    // The break handler frees the store before it sets the text mode; the end of the list under
    // -r sets the text mode first.
    const std::vector<std::string> end = BrokeOff(result)
                                             ? std::vector<std::string>{session.Free, "mode 03h", "exit 0"}
                                             : std::vector<std::string>{"mode 03h", session.Free, "exit 0"};
    const std::vector<std::string> last(result.Trace.end() - std::min<long>(3, long(result.Trace.size())),
                                        result.Trace.end());
    EXPECT_EQ(end, last);
    return result;
  }

  TempDir disk_;
};

std::string KeysBefore(const Session& session, size_t count) {
  std::string keys;
  for (size_t i = 0; i < count; ++i) keys += session.Keys[i] + " ";
  return keys;
}

TEST_F(BreakPositions, BreakAsEveryKeyOfTheScriptEndsCleanly) {
  for (const Session& session : Sessions) {
    SCOPED_TRACE(session.Name);
    for (size_t k = 0; k <= session.Keys.size(); ++k) {
      if (session.Keys.empty()) break;   // a slide show reads no key
      const HarnessResult result = RunAndCheck(session, KeysBefore(session, k) + "Break");
      EXPECT_TRUE(BrokeOff(result));
      EXPECT_EQ(int(k) + 1, result.Snapshots);   // each key, the Break too, read at a block
    }
  }
}

// After each key of the script, Break at the first, second, ... status check, up to the check
// after which the program blocks for its next key (or, in a slide show, ends by itself).
TEST_F(BreakPositions, BreakAtEveryStatusCheckEndsCleanly) {
  for (const Session& session : Sessions) {
    SCOPED_TRACE(session.Name);
    int positions = 0;
    for (size_t k = 0; k <= session.Keys.size(); ++k) {
      for (int n = 1;; ++n) {
        ASSERT_LT(n, 100000) << "no end to the status checks after key " << k;
        const std::string keys = KeysBefore(session, k) + "@poll:" + std::to_string(n) + " Break";
        const HarnessResult result = RunAndCheck(session, keys);
        const bool atCheck = BrokeOff(result) && result.Snapshots == int(k);
        if (!atCheck) break;   // the program blocked (or the show ended) before check n
        ++positions;
      }
    }
    RecordProperty(std::string(session.Name) + " status checks", positions);
    EXPECT_GE(positions, 20) << "the breaks reached hardly any status check";
  }
}

}   // namespace
