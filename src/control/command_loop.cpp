// The command loop: the restart point, the first picture to the screen, the one-picture
// look-ahead into the store, key dispatch, and the slide show's timing, pause and resume.
#include "control/command_loop.h"

#include "base/results.h"
#include "base/settings.h"
#include "base/undo_list.h"
#include "control/key_codes.h"
#include "control/keys.h"
#include "control/navigation.h"
#include "control/picker.h"
#include "files/file_list.h"
#include "pc/clock.h"
#include "pc/context.h"
#include "pc/dos.h"
#include "store/line_store.h"
#include "store/redisplay.h"

LoopStateRecord LoopState;

void ResetLoopState() { LoopState = LoopStateRecord{}; }

constexpr uint32_t SecondsWrapMs = 65536u * 1000u;   // the 16-bit seconds count wraps here

// Calendar time as the loop counts it: the low 16 bits of the seconds, times 1000.
static uint32_t NowMs() { return (DosCalendarSeconds() & 0xFFFFu) * 1000u; }

// The seconds count wraps every 65 536 s; a pre-load across the wrap still measures its time.
int32_t SliceFor(uint32_t startMs, uint32_t nowMs, int32_t delayMs) {
  int32_t elapsed = int32_t(nowMs - startMs);
  if (elapsed < 0) elapsed += int32_t(SecondsWrapMs);
  int32_t slice = (delayMs - elapsed) / 10;
  return slice < 0 ? 0 : slice;
}

// The calls between here and the restart point are left without ending them: the restart runs
// what their scopes would have put back (the screen's mode of a pre-load, an open file) first.
void ReturnToRestartPoint() {
  RunUndoSteps();
  ResumeRestart();
}

// The millisecond wait takes 16 bits; a longer slice is waited in parts.
static void WaitSlice(int32_t ms) {
  while (ms > 0) {
    uint16_t part = ms > 0xFFFF ? uint16_t(0xFFFF) : uint16_t(ms);
    WaitMs(part);
    ms -= part;
  }
}

// Up to ten slices with a look at the keyboard before each. True when a key paused the show.
static bool WaitOutDelay() {
  for (int i = 0; i < 10; ++i) {
    if (DosKeyWaiting() || KeySlot.Key != NoPendingKey) {
      LoopState.ShowRunning = 0;
      return true;
    }
    WaitSlice(LoopState.SliceMs);
  }
  return false;
}

static void MeasurePreload() {
  LoopState.ShowNowMs = NowMs();
  LoopState.SliceMs = SliceFor(LoopState.ShowStartMs, LoopState.ShowNowMs, Settings.DelayMs);
}

static bool Paused() { return Settings.SlideShow && !LoopState.ShowRunning; }
static bool IsAdvanceKey(int16_t key) { return key == KeySpace || key == KeyEnter; }

void Advance() {
  if (DecodeOutcome.StoreComplete) Redisplay();
  if (Settings.SlideShow && LoopState.ShowRunning && DosKeyWaiting()) {
    LoopState.ShowRunning = 0;   // Current stays: the store still holds the picture just shown
    LoopState.JumpToTop = 1;
    return;
  }
  StepIndex(1);
  LoopState.ShowStartMs = NowMs();
  LoadWithSkip();
  MeasurePreload();
  if (Settings.SlideShow && LoopState.ShowRunning && WaitOutDelay()) {
    LoopState.JumpToTop = 1;
    return;
  }
  EndOfListCheck();
}

// The next key: read one with the show off, Space while it runs.
static void NextKey() {
  if (!Settings.SlideShow) LoopState.CurrentKey = ReadKey();
  KeySlot.Key = NoPendingKey;
  if (Settings.SlideShow && LoopState.ShowRunning) LoopState.CurrentKey = KeySpace;
  LineStore.StoreActive = 1;
}

static int16_t ReadLoopKey() {
  int16_t key = ReadKey();
  KeySlot.Key = NoPendingKey;
  return key;
}

// The loop top while the show is paused: a first Space or Enter confirms the pause unless the
// next key is Space or Enter as well; once armed, Space or Enter resumes at once.
static void ReadWhilePaused() {
  LoopState.CurrentKey = ReadLoopKey();
  if (!IsAdvanceKey(LoopState.CurrentKey)) return;
  if (LoopState.ResumeArmed) {
    LoopState.ResumeArmed = 0;
    LoopState.ShowRunning = 1;
    return;
  }
  LoopState.ResumeArmed = 1;
  KeySlot.Key = NoPendingKey;
  LoopState.CurrentKey = ReadLoopKey();
  if (IsAdvanceKey(LoopState.CurrentKey)) {
    LoopState.ResumeArmed = 0;
    LoopState.ShowRunning = 1;
  }
}

// From the restart point: the picker when the list is empty, the first picture, its pre-load,
// then key after key. Never returns.
[[noreturn]] static void RunFromRestart() {
  if (FileList.PlayCount == 0) RunPicker();
  KeySlot.Key = NoPendingKey;
  if (Settings.SlideShow) {
    LoopState.ShowRunning = 1;
    LoopState.ResumeArmed = 0;
  }
  LineStore.StoreActive = 0;
  LoopState.ShowStartMs = NowMs();
  if (!LoadWithSkip()) {
    FileList.PlayCount = 0;
    ReturnToRestartPoint();
  }
  LineStore.StoreActive = 1;
  StepIndex(1);
  EndOfListCheck();
  LoadWithSkip();
  MeasurePreload();
  bool atTop = Settings.SlideShow && WaitOutDelay();
  if (!atTop) NextKey();
  for (;;) {
    if (Paused()) ReadWhilePaused();
    LoopState.JumpToTop = 0;
    DispatchKey(LoopState.CurrentKey);
    if (LoopState.JumpToTop) continue;
    if (Paused()) {
      LoopState.ResumeArmed = 1;
      continue;
    }
    NextKey();
  }
}

void RunCommandLoop() {
  for (;;) RunResumable(RunFromRestart);
}
