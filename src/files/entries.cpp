// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "files/entries.h"
char** CopyEntries(char**, int16_t) { return nullptr; }
void ReleaseEntries(char**) {}
int16_t RemoveEntry(char**, int16_t, int16_t*) { return -1; }
int16_t OpenEntry(const char*) { return 1; }
const char* EntryDirectory(const char*) { return nullptr; }
