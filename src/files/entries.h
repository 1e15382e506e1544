// Operations on play-list entries: copy, release, remove, open.
#pragma once
#include <cstdint>

char** CopyEntries(char** entries, int16_t count);
void ReleaseEntries(char** entries);
int16_t RemoveEntry(char** list, int16_t index, int16_t* count);
int16_t OpenEntry(const char* entry);
// The directory text an entry's file lies in, for paths: DirTable at its DirIndex, or none.
const char* EntryDirectory(const char* entry);
