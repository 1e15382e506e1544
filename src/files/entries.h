// Operations on play-list entries: copy, release, remove, and where an entry's file is opened.
#pragma once
#include <cstdint>
#include "base/results.h"
#include "base/undo_list.h"
#include "gif/reader.h"
#include "pc/dos.h"

// A collected entry's block for a file found as name in DirTable[dirIndex].
char* NewEntry(const char* name, uint8_t dirIndex, const DosFileId& id);
char** CopyEntries(char** entries, int16_t count);
void ReleaseEntries(char** entries);
[[nodiscard]] LookupResult RemoveEntry(char** list, int16_t index, int16_t* count);
// The reader's naming of the files it opens put back to none: EntryOpening's step.
void ForgetEntryNaming(void*);
// Where the entry's file is read while the scope lasts: a collected entry from its own directory
// (changed into from StartDir, and not changed back), the files the reader opens named for
// Delete as "DIR\NAME" from StartDir; a command-line entry as typed, from the current directory.
// The naming is put back however the read ends (a restart by Esc runs the step).
struct EntryOpening : UndoScope<ForgetEntryNaming> {
  explicit EntryOpening(const char* entry);
};
// The directory text an entry's file lies in, for paths: DirTable at its DirIndex, or none.
const char* EntryDirectory(const char* entry);
// Whether file is what was opened under EntryOpening for this collected entry: from the starting
// directory, the entry's directory and its name, bare or with ".GIF", as the reader names it.
bool EntryOpenedAs(const char* entry, const PictureFile& file);
