// Play-list entries: owned copies of collection entries, their release and removal, and the
// directory and naming one entry's file is opened with.
#include "files/entries.h"

#include <cstdlib>
#include <cstring>

#include "base/letter_case.h"
#include "base/results.h"
#include "base/undo_list.h"
#include "files/file_list.h"
#include "gif/reader.h"
#include "pc/dos.h"

char** CopyEntries(char** entries, int16_t count) {
  if (count < 0) count = 0;
  char** copy = static_cast<char**>(FileListAllocate(sizeof(char*) * size_t(count + 1)));
  for (int16_t i = 0; i < count; ++i) {
    size_t size = EntryBlockSize(entries[i]);
    copy[i] = static_cast<char*>(FileListAllocate(size));
    std::memcpy(copy[i], entries[i], size);
  }
  copy[count] = nullptr;
  return copy;
}

void ReleaseEntries(char** entries) {
  if (!entries) return;
  for (char** slot = entries; *slot; ++slot) std::free(*slot);
  std::free(entries);
}

LookupResult RemoveEntry(char** list, int16_t index, int16_t* count) {
  if (index < 0 || index >= *count) return LookupResult::NoEntry;
  if (FileList.Owned) std::free(list[index]);
  for (int16_t i = index; i + 1 < *count; ++i) list[i] = list[i + 1];
  list[*count - 1] = nullptr;
  --*count;
  return LookupResult::Found;
}

static bool Holds(char** list, int16_t count, const char* entry) {
  if (!list) return false;
  for (int16_t i = 0; i < count; ++i)
    if (list[i] == entry) return true;
  return false;
}

// Entries of an owned play list and of the collection carry a DirIndex; command-line entries
// are the argument texts and do not.
const char* EntryDirectory(const char* entry) {
  bool collected = (FileList.Owned && Holds(FileList.PlayNames, FileList.PlayCount, entry)) ||
                   Holds(FileList.Collection, FileList.CollectionCount, entry);
  if (!collected || !FileList.DirTable) return nullptr;
  uint8_t index = DirIndexOf(entry);
  return index < FileList.DirCount ? FileList.DirTable[index] : nullptr;
}

bool EntryOpenedAs(const char* entry, const PictureFile& file) {
  const char* directory = EntryDirectory(entry);
  if (!file.Known || !directory || std::strcmp(file.Base, FileList.StartDir) != 0) return false;
  const size_t length = std::strlen(directory);
  if (std::strncmp(file.Path, directory, length) != 0 || file.Path[length] != '\\') return false;
  const char* name = file.Path + length + 1;
  size_t i = 0;
  for (; entry[i]; ++i)
    if (name[i] != char(UpperCase(uint8_t(entry[i])))) return false;
  return name[i] == 0 || std::strcmp(name + i, ".GIF") == 0;
}

char* NewEntry(const char* name, uint8_t dirIndex, const DosFileId& id) {
  size_t length = std::strlen(name);
  char* entry = static_cast<char*>(FileListAllocate(length + 2 + sizeof id));
  std::memcpy(entry, name, length + 1);
  entry[length + 1] = char(dirIndex);
  std::memcpy(entry + length + 2, &id, sizeof id);
  return entry;
}

void ForgetEntryNaming(void*) { GifReader.NameDirectory = GifReader.NameBase = nullptr; }

// Changes into the entry's directory, when it has one, and returns it.
static const char* EnterEntryDirectory(const char* entry) {
  const char* directory = EntryDirectory(entry);
  if (directory) {
    // a relative directory counts from the starting directory; failures are not looked at
    DosChangeDir(FileList.StartDir);
    DosChangeDir(directory);
  }
  return directory;
}

EntryOpening::EntryOpening(const char* entry) {
  GifReader.NameDirectory = EnterEntryDirectory(entry);
  GifReader.NameBase = FileList.StartDir;
}
