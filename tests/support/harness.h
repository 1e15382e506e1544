// In-process runs of the program (or of a small body) on a fresh PC through the same headless
// front end as the executable: key script, snapshots, trace, captured standard error.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/screen.h"

struct HarnessOptions {
  PcConfig Config;                 // the clock is always virtual
  std::vector<std::string> Args;   // the program's arguments after argv[0] ("VIEWER")
  std::string Keys;                // key script, as for --keys
  std::string SnapshotDir;         // empty: no snapshot files
  // Called with each trace line as it happens (a key read is "key NAME"), in the middle of the
  // run: a test changes the disk there.
  std::function<void(const std::string& line)> OnTrace;
};

struct HarnessResult {
  int ExitCode = -1;     // -1: the body returned by itself
  bool Flushed = true;   // false when the break hook ended the run
  std::string Stderr;
  std::vector<std::string> Trace;   // PC trace lines and `key NAME` lines, in order
  ScreenImage Screen;               // the screen when the run ended
  bool TextMode = false;
  std::vector<std::string> Text;   // the text rows, in a text mode
  int Snapshots = 0;               // blocking reads with an empty buffer (one snapshot each)
};

// PcReset + ResetProgram + ProgramMain with the options; a bad key script fails the test.
HarnessResult RunProgram(const HarnessOptions& options);
// The same with body in place of ProgramMain (ResetProgram still runs first).
HarnessResult RunBody(const HarnessOptions& options, const std::function<void()>& body);
