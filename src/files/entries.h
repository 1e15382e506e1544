// Operations on play-list entries: copy, release, remove, open.
#pragma once
#include <cstdint>
#include "base/results.h"
#include "gif/reader.h"
#include "pc/dos.h"

// A collected entry's block for a file found as name in DirTable[dirIndex].
char* NewEntry(const char* name, uint8_t dirIndex, const DosFileId& id);
char** CopyEntries(char** entries, int16_t count);
void ReleaseEntries(char** entries);
[[nodiscard]] LookupResult RemoveEntry(char** list, int16_t index, int16_t* count);
// Opens and shows the entry's file: a collected entry from its own directory, named for Delete
// as "DIR\NAME" from StartDir; a command-line entry as typed, from the current directory.
[[nodiscard]] GifResult OpenEntry(const char* entry);
// The directory text an entry's file lies in, for paths: DirTable at its DirIndex, or none.
const char* EntryDirectory(const char* entry);
// Whether file is what OpenEntry opened for this collected entry: from the starting directory,
// the entry's directory and its name, bare or with ".GIF", as the reader names it.
bool EntryOpenedAs(const char* entry, const PictureFile& file);
