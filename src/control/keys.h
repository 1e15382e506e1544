// The key reader with its one-key look-ahead slot, the command loop's key table and the key
// checks that run while a picture decodes.
#pragma once
#include <cstdint>
#include "base/results.h"
#include "control/key_codes.h"
#include "control/key_lists.h"

constexpr int16_t NoPendingKey = -1;   // the look-ahead slot is empty

// The key reader's one-key look-ahead slot.
struct KeySlotRecord {
  int16_t Key = NoPendingKey;
};
extern KeySlotRecord KeySlot;
void ResetKeySlot();

// Set while the picker previews a file: the key reader then returns Esc instead of emptying the
// play list.
struct PreviewStateRecord {
  uint16_t Active = 0;
};
extern PreviewStateRecord PreviewState;
void ResetPreviewState();

// The next key: the one in the look-ahead slot (which is emptied), else one read from DOS, which
// stays in the slot after it is returned, so a caller that only looks leaves it for the next
// read; a caller that acts on it empties the slot. Esc empties the play list and unwinds to the
// command loop's restart, except during a preview, where it is returned (and left in the slot).
int16_t ReadKey();
// The keys the command loop dispatches between decodes, besides the setting toggles (SETTING_KEYS).
// Esc never reaches them (ReadKey acts on it), nor Ctrl-Break (DOS does).
#define VIEWER_KEYS(X)              \
  X(KeyCtrlD, DeleteBetweenDecodes) \
  X(KeyBackspace, Back)             \
  X(KeyEnter, Advance)              \
  X(KeySpace, Advance)              \
  X('+', ModeUp)                    \
  X('z', ModeUp)                    \
  X('-', ModeDown)                  \
  X('x', ModeDown)                  \
  X('i', ShowInformation)           \
  X('r', ReverseOrder)              \
  X('s', StretchKey)                \
  X('u', Drop)
// Runs the command of a key read by the command loop: VIEWER_KEYS', else SETTING_KEYS'.
void DispatchKey(int16_t key);
// The key checks of a decode to the screen and into the store (every 16th row, when a key is
// waiting): KeyResult::GoOn, or KeyResult::Stop to stop the decode.
[[nodiscard]] KeyResult KeyCheckToScreen();
[[nodiscard]] KeyResult KeyCheckToStore();
// Gives the row sink these two key checks.
void InstallKeyChecks();
