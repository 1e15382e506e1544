// The collection: every GIF file of the directory list, built once for the picker, and its sort.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t DirTokenSize = 256;   // a directory of the list, terminating zero included

// The next directory of FileList.DirList from position (its start for the first call), copied
// into token; returns where the next call goes on, or null when there are no more. An empty list
// gives the current directory once, in DOS form. Called with two nulls it only starts over.
const char* NextDirectory(const char* position, char* token);
// Copies name into destination up to its first "." or its end.
void StripExtension(char* destination, const char* name);
// Builds StartDir, DirTable, Collection and SelectionNumbers and chooses the picker's text screen;
// ends the program with "out of memory\n" (1) or "no files found\n" (2) when it cannot.
void BuildCollection();
// Stable byte-wise sort of the collection by name.
void SortByName();
