// End-to-end runs: a viewer executable started as a process with host options, program arguments
// and a key script, headless, with its trace and snapshots in a fresh folder; and a PNG reader so
// tests can compare the snapshots with screens computed from their fixtures.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/output/png/png_file.h"   // ReadPng(path, image) == PngResult::Ok: a snapshot as a ScreenImage
#include "pc/screen.h"
#include "support/screen_compare.h"   // SameScreen(actual, expected)
#include "support/temp_dir.h"
#include "support/trace_lines.h"

struct ViewerRun {
  std::string Binary;                  // path of the executable
  std::vector<std::string> HostArgs;   // extra host options, e.g. "--card=ati"
  std::vector<std::string> Args;       // the program's arguments
  std::string Keys;                    // key script (--keys), empty for none
  std::string WorkDir;                 // current directory of the process; empty: this one's
  bool Headless = true;                // add --headless, --trace and --snapshots in a fresh folder
  long FileSizeLimit = 0;              // > 0: files the process writes fail beyond this many bytes
  long DescriptorLimit = 0;            // > 0: the process starts with 0-2 alone and opens below this
  long AddressSpaceLimit = 0;          // > 0: the process maps at most this many bytes
  bool PipeStdin = false;              // standard input: a pipe holding Stdin, then its end
  std::string Stdin;                   // at most a pipe's buffer (64 KiB)
};

struct ViewerResult {
  int ExitCode = -1;   // -1 when the process did not exit normally
  int Signal = 0;      // the signal that ended it, if one did
  std::string Stdout;
  std::string Stderr;
  std::vector<std::string> Trace;     // the trace file's lines
  std::string SnapshotDir;            // holds 0001.png ... and final.png
  std::shared_ptr<TempDir> Outputs;   // owns the trace file and SnapshotDir
};

// Runs the binary and waits for it (a run that hangs is killed after two minutes).
ViewerResult RunViewer(const ViewerRun& run);
// The file's bytes, empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
bool FileExists(const std::string& path);

// The two executables: viewer and viewer186. Every end-to-end case runs for both:
//   class MyCase : public ViewerBinaryTest {};
//   TEST_P(MyCase, Something) { ViewerRun run = NewRun(); ... }
//   INSTANTIATE_FOR_BOTH_VIEWERS(MyCase);
std::vector<std::string> ViewerBinaries();

class ViewerBinaryTest : public testing::TestWithParam<std::string> {
 protected:
  const std::string& Binary() const { return GetParam(); }
  // A run of this case's executable, headless with trace and snapshots.
  ViewerRun NewRun() const {
    ViewerRun run;
    run.Binary = GetParam();
    return run;
  }
};

std::string ViewerBinaryLabel(const testing::TestParamInfo<std::string>& info);

#define INSTANTIATE_FOR_BOTH_VIEWERS(suite) \
  INSTANTIATE_TEST_SUITE_P(Binaries, suite, testing::ValuesIn(ViewerBinaries()), ViewerBinaryLabel)
