// What a person's front end does, the same in the window and the page: the headless hooks under
// it for script keys, snapshots, the trace and standard error; the keys a person types, queued
// for their trace names ("key NAME" at the first byte read) and their recording; Break; looking
// at the screen only when the PC's change counters say it may have changed, and while the program
// runs no more than a fifth of its time. The window and the page add only their own calls.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "host/script/key_script.h"
#include "pc/pc.h"

struct TypedKey {
  ScriptKey Key;
  uint64_t TypedMs = 0;   // on the PC's clock, for the recording
};

struct LiveFrontRecord {
  FrontEnd Inner;               // the headless hooks: script keys, snapshots, trace, standard error
  std::deque<TypedKey> Typed;   // typed keys in the keyboard buffer, for their trace names
  bool SecondByteDue = false;   // a typed key gave 00h; its scan code comes next
  bool BreakPressed = false;    // during the current wait
  // the card as last looked at: video memory's write count and the state the screen is made of
  bool Seen = false;
  uint32_t SeenWrites = 0;
  std::vector<uint8_t> SeenState, State;
  uint32_t SeenWaits = 0;   // the clock's wait count at the last look
  // looks while the program runs, in the front end's own milliseconds
  double LastLookMs = 0;
  double LookGapMs = 16;
};
extern LiveFrontRecord LiveFront;

void LiveFrontReset();
// The headless hooks with the typed keys' trace in KeyTaken and the given hooks for the rest;
// the hooks' context is the LiveFront record.
FrontEnd LiveFrontEnd(void (*statusCheck)(void*), void (*needKey)(void*), void (*idle)(void*, uint64_t untilMs));
// A key a person typed: Break is pressed at once; any other key goes into the keyboard buffer
// unless a key script runs, so the script runs as written.
void LiveKeyTyped(const ScriptKey& key, bool scriptRuns);
// Ctrl-Break now: traced, pressed and recorded.
void LivePressBreak();
// Whether the card may show something else than at the last call (always at the first); notes
// the clock's wait count, so a wait after no program work needs no look.
bool LiveScreenMayHaveChanged();
// Whether the program ran since the screen was last looked at (a wait came since).
bool LiveWaitedSinceLook();
// While the program runs: calls look when a look gap has passed since the last look; the gap
// grows to four times what the look cost (clockMs before and after it), never below leastGapMs.
void LiveLookAtScreen(double nowMs, double leastGapMs, double (*clockMs)(), void (*look)());
