// The file picker: one run picks the new play list from the collection, or ends the program.
#pragma once
#include "control/key_codes.h"
#include "control/key_lists.h"

#include <cstddef>

// The file list's keys besides the setting toggles (SETTING_KEYS): those that draw the whole
// screen again, and those that act on the name under the cursor or move the cursor.
#define PICKER_REDRAW_KEYS(X)    \
  X(KeyCtrlD, DeleteUnderCursor) \
  X('p', Preview)
#define PICKER_KEYS(X)        \
  X(KeyEnter, Finish)         \
  X(KeyEsc, Leave)            \
  X(KeySpace, TogglePick)     \
  X('+', StepModeUp)          \
  X('z', StepModeUp)          \
  X('-', StepModeDown)        \
  X('x', StepModeDown)        \
  X('f', FindByFirstLetter)   \
  X('i', ShowInfoUnderCursor) \
  X(KeyHome, FirstColumn)     \
  X(KeyUp, MoveUp)            \
  X(KeyPgUp, TopOfColumn)     \
  X(KeyLeft, ColumnLeft)      \
  X(KeyRight, ColumnRight)    \
  X(KeyEnd, LastColumn)       \
  X(KeyDown, MoveDown)        \
  X(KeyPgDn, LastRowOfColumn) \
  X(KeyCtrlEnd, LastName)     \
  X(KeyCtrlPgDn, LastName)    \
  X(KeyCtrlHome, FirstName)   \
  X(KeyCtrlPgUp, FirstName)

constexpr size_t EntryPathSize = 512;   // room for a directory of 255 characters and a file name

void RunPicker();
// While the picker reads its keys: the file of the name under the cursor, by its path from
// FileList.StartDir ("DIR\NAME.GIF" in upper case) in path, EntryPathSize bytes. False when the
// picker is not running or the path does not fit.
bool PickerCursorFile(char* path);
