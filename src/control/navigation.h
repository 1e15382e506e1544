// Navigation in the play list: the index stepped, the entry at it loaded, the end of the list.
#pragma once
#include <cstdint>
#include "base/results.h"
#include "display/mode_set.h"

// What the last decode came to.
struct DecodeOutcomeRecord {
  uint16_t StoreComplete = 0;   // the store holds a whole picture (a finished decode or a capture)
};
extern DecodeOutcomeRecord DecodeOutcome;
void ResetDecodeOutcome();

// The mode and centring of the picture on the screen while a pre-load decodes the next one.
struct PreloadStateRecord {
  VideoStateRecord ScreenVideo;
};
extern PreloadStateRecord PreloadState;
void ResetPreloadState();

// Steps FileList.Current one entry on (direction 1) or back (-1), reversed while Reverse is set,
// wrapping at either end; returns the new index.
int16_t StepIndex(int16_t direction);
// Shows the entry's file, opened where EntryOpening says: decoded through StoreRow to the screen
// or, with StoreActive, into the store.
[[nodiscard]] GifResult ShowEntry(const char* entry);
// Loads the entry at Current, or the first after it that loads; false when none did or a key
// check stopped the decode for a key it left to the command loop. Into the store, DecodeOutcome.StoreComplete keeps the
// answer.
bool LoadWithSkip();
// At the start of the list again under option r or e: the end of the program.
void EndOfListCheck();
