// The collection of GIF files: the directory list read token by token, two passes over its
// directories (count, then collect), the picker's text screen chosen by the count, and the sort.
#include "files/collection.h"

#include <cstdlib>
#include <cstring>

#include "display/mode_set.h"
#include "display/modes.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "shell/exits.h"

const char* NextDirectory(const char* position, char* token) {
  if (!position && !token) {
    FileList.CurrentDirGiven = 0;
    return nullptr;
  }
  if (FileList.CurrentDirGiven) return nullptr;
  if (FileList.DirList[0] == 0) {
    DosCurrentDir(token, DirTokenSize);
    FileList.CurrentDirGiven = 1;
    return position;
  }
  if (*position == 0) return nullptr;
  size_t n = 0;
  while (position[n] != 0 && position[n] != ';') ++n;
  size_t kept = n < DirTokenSize ? n : DirTokenSize - 1;
  std::memcpy(token, position, kept);
  token[kept] = 0;
  return position[n] == ';' ? position + n + 1 : position + n;
}

void StripExtension(char* destination, const char* name) {
  while (*name && *name != '.') *destination++ = *name++;
  *destination = 0;
}

// Enters a directory of the list: the starting directory first, so relative ones count from it.
static bool EnterDirectory(const char* token) {
  DosChangeDir(FileList.StartDir);
  return DosChangeDir(token) == DosOk;
}

static int16_t CountUsableDirectories() {
  char token[DirTokenSize];
  int16_t usable = 0;
  NextDirectory(nullptr, nullptr);
  for (const char* at = FileList.DirList; (at = NextDirectory(at, token));)
    if (EnterDirectory(token)) ++usable;
  return usable;
}

// The GIF files of the current directory, each handed to visit until it answers false.
template <typename Visit>
static bool SearchGifFiles(Visit visit) {
  DosFindData found;
  for (int16_t result = DosFindFirst("*.GIF", 0, found); result == DosOk; result = DosFindNext(found))
    if (!visit(found.Name)) return false;
  return true;
}

// Fills DirTable with the usable directories and counts their files, up to MaxCollection: the
// directory holding the last file counted is the last one kept.
static int16_t CountingPass(int16_t tableSize) {
  char token[DirTokenSize];
  int16_t total = 0;
  NextDirectory(nullptr, nullptr);
  for (const char* at = FileList.DirList; (at = NextDirectory(at, token));) {
    if (!EnterDirectory(token)) continue;
    if (FileList.DirCount >= tableSize) break;   // a directory that could not be entered before
    char* text = static_cast<char*>(FileListAllocate(std::strlen(token) + 1));
    std::strcpy(text, token);
    FileList.DirTable[FileList.DirCount++] = text;
    bool more = SearchGifFiles([&](const char*) { return ++total < MaxCollection; });
    if (!more) break;
  }
  return total;
}

static void UseTextScreen(int16_t mode, int16_t columns, int16_t rows) {
  PickerScreen.TextMode = mode;
  PickerScreen.TextCols = columns;
  PickerScreen.TextRows = rows;
  PickerScreen.PerScreen = int16_t(columns / 12 * rows);
}

// 80 x 25 holds 150 names, 132 x 25 (mode 1Ch) 275, 132 x 44 (1Dh) 484.
static void ChooseTextScreen(int16_t total) {
  if (PickerScreen.PerScreen < total) UseTextScreen(ModeText132x25, 132, 25);
  if (PickerScreen.PerScreen < total) UseTextScreen(ModeText132x44, 132, 44);
  if (GetBiosMode() != uint16_t(PickerScreen.TextMode)) SetBiosMode(uint16_t(PickerScreen.TextMode));
}

// An entry block: the base name, its zero byte and the directory's index.
static char* MakeEntry(const char* foundName, int16_t dirIndex) {
  char base[13];
  StripExtension(base, foundName);
  size_t length = std::strlen(base);
  char* entry = static_cast<char*>(FileListAllocate(length + 2));
  std::memcpy(entry, base, length + 1);
  entry[length + 1] = char(uint8_t(dirIndex));
  return entry;
}

// Collects the files into the `total` slots. The directories are searched again and may hold
// fewer or more files than they did a moment ago: the pass stops when the slots are full, and
// the count is what it found, so no slot before it is left unset.
static int16_t CollectingPass(int16_t total) {
  char token[DirTokenSize];
  int16_t count = 0;
  NextDirectory(nullptr, nullptr);
  int16_t dirIndex = 0;
  for (const char* at = FileList.DirList; (at = NextDirectory(at, token)) && dirIndex < FileList.DirCount;) {
    if (!EnterDirectory(token)) continue;
    bool more = SearchGifFiles([&](const char* name) {
      FileList.Collection[count++] = MakeEntry(name, dirIndex);
      return count < total && count < PickerScreen.PerScreen;
    });
    if (!more) break;
    ++dirIndex;
  }
  return count;
}

void BuildCollection() {
  DosCurrentDir(FileList.StartDir, sizeof FileList.StartDir);
  int16_t usable = CountUsableDirectories();
  FileList.DirTable = static_cast<char**>(std::malloc(sizeof(char*) * size_t(usable)));
  if (!FileList.DirTable && usable != 0) FileListOutOfMemory();
  FileList.DirCount = 0;
  int16_t total = CountingPass(usable);
  if (total == 0) {
    WriteError("no files found\n");
    ExitReleasing(2);
  }
  FileList.SelectionNumbers = static_cast<int16_t*>(FileListAllocate(sizeof(int16_t) * size_t(total + 1)));
  FileList.Collection = static_cast<char**>(FileListAllocate(sizeof(char*) * size_t(total + 1)));
  for (int16_t i = 0; i <= total; ++i) FileList.Collection[i] = nullptr;
  ChooseTextScreen(total);
  FileList.CollectionCount = CollectingPass(total);
}

// Insertion sort: an entry moves down past the entries greater than it, so equal names keep the
// order of the directory list.
void SortByName() {
  char** entries = FileList.Collection;
  for (int16_t i = 1; i < FileList.CollectionCount; ++i) {
    char* lifted = entries[i];
    int16_t j = i;
    for (; j > 0 && std::strcmp(entries[j - 1], lifted) > 0; --j) entries[j] = entries[j - 1];
    entries[j] = lifted;
  }
}
