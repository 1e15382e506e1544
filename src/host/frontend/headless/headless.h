// The headless front end: keys from a script, a virtual clock, screen snapshots and the trace.
// The executable and the in-process test harness both run the program through it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/script/key_script.h"
#include "pc/pc.h"
#include "pc/screen.h"

// A program that never blocks for a key (a slide show without an end), with the script used up or
// its next key waiting for a blocking read, gets Ctrl-Break at the first status check this long in
// virtual time after the last key was read, or at this many status checks after it (a show
// without a delay moves the clock by its status checks only).
constexpr uint64_t HeadlessIdleLimitMs = 60 * 60 * 1000;
constexpr uint32_t HeadlessIdleChecks = 100000;
// Virtual time passes with the program's work as well as with its waits: each keyboard status
// check (a decode makes one every 16 rows, a slide-show delay one per tenth) moves the clock on
// by this much before it looks at the script, so a @wait key comes even in a loop that never
// waits, such as a slide show without a delay.
constexpr uint64_t HeadlessStatusCheckMs = 1;

struct HeadlessRecord {
  // the script and how far it has been delivered
  std::vector<ScriptKey> Script;
  size_t NextKey = 0;
  // the script key in the keyboard buffer that the program has not read in full yet
  bool KeyInBuffer = false;
  size_t KeyInBufferIndex = 0;
  bool SecondByteDue = false;
  // when the last key was read, for the timing of the next one
  uint64_t LastReadMs = 0;
  uint32_t ChecksSinceRead = 0;
  // the fall-back Break of a run that never blocks; off in a window, where a person ends the run
  bool IdleBreak = true;
  // outputs: snapshot folder (empty: none), trace file and lines, captured standard error
  std::string SnapshotDir;
  int Snapshots = 0;             // blocking reads seen, each a numbered snapshot
  bool SnapshotFailed = false;   // an image or text file could not be written
  IndexedScreen Shot;            // a snapshot's rendering (all but 256-colour screens), kept for the next
  std::FILE* TraceFile = nullptr;
  std::string TracePath;   // what TraceFile was opened as, for a message
  std::vector<std::string>* TraceLines = nullptr;
  std::string* ErrorText = nullptr;   // null: the process's standard error
};
extern HeadlessRecord Headless;

void HeadlessReset();
// The hooks the PC calls; Context is unused, the state lives in Headless.
FrontEnd HeadlessFrontEnd();
// Writes DIR/<name>.png of the screen, and DIR/<name>.txt in a text mode, when DIR is set.
void HeadlessSnapshot(const std::string& name);
// The name of the snapshot taken at the number-th blocking read: "0001", "0002", ...
std::string SnapshotName(int number);
// Builds the PC on a virtual clock with the headless front end, runs body until the program ends
// and writes the final snapshot. Returns the exit code, -1 when body returned by itself.
int RunHeadless(const PcConfig& config, const std::function<void()>& body, bool& flushed);
// Builds the PC with the given front end, runs body, then writes the final snapshot and the
// trace. The program's exit code, or -1 when body returned.
int RunOnPc(const PcConfig& config, const FrontEnd& front, const std::function<void()>& body, bool& flushed);
