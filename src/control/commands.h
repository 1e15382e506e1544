// The key commands that act on the play list and on the picture on the screen.
#pragma once
#include <cstdint>
#include "base/results.h"
#include "control/key_lists.h"
#include "pc/dos.h"

// The picture last dropped from the play list, while the screen may still show it: the number of
// the decode it came from (LineStore's numbering; 0: none).
struct DroppedStateRecord {
  uint32_t Picture = 0;
};
extern DroppedStateRecord DroppedState;
void ResetDroppedState();

// Ctrl-D: asks about the file of the picture on the screen and deletes it on y; -1 when a decode
// in progress must stop (a play list of one, or none), else 0.
[[nodiscard]] KeyResult Delete();
// Asks " Delete PATH? " (the path cut to the prompt's length in the question only) and on y
// deletes the file, if path still leads to the file id names; true when it was deleted.
bool DeleteWithPrompt(const char* path, const DosFileId& id);
void Drop();
void Back();
void ReverseOrder();
void ModeStep(int16_t direction);
void StretchKey();
// The setting toggles the viewer and the file list share: 1 (one mode larger; off takes the mode
// by size off too), A (mode by size; off takes one larger off too), D (darkest background) and K
// (slide show, which then runs from the next picture), in either case.
#define SETTING_KEYS(X)   \
  X('1', ToggleOneLarger) \
  X('a', ToggleAutoMode)  \
  X('d', ToggleDarkest)   \
  X('k', ToggleSlideShow)
// Runs the toggle of key in SETTING_KEYS; false for any other key.
bool ToggleSetting(int16_t key);
