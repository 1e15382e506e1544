// The file picker: one run picks the new play list from the collection, or ends the program.
#pragma once
#include <cstddef>

constexpr size_t EntryPathSize = 512;   // room for a directory of 255 characters and a file name

void RunPicker();
// While the picker reads its keys: the file of the name under the cursor, by its path from
// FileList.StartDir ("DIR\NAME.GIF" in upper case) in path, EntryPathSize bytes. False when the
// picker is not running or the path does not fit.
bool PickerCursorFile(char* path);
