// The collection of GIF files: the directory list read token by token, two passes over its
// directories (count, then collect), the picker's text screen chosen by the count, and the sort.
#include "files/collection.h"

#include <cstdlib>
#include <cstring>

#include "base/run_end.h"
#include "display/mode_set.h"
#include "display/modes.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "pc/dos.h"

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

// How the list names the directory just entered from token: by the DOS names the PC gave its
// folders, from the starting directory when it lies below it, else from the root; the token
// itself when it is the starting directory. A host folder's name as typed ("my pictures") could
// also be read as its case twin ("MY PICTURES") once upper-cased; its DOS name cannot.
static void SpellEntered(const char* token, char* spelling) {
  char current[DirTokenSize];
  const char* start = FileList.StartDir;
  const size_t n = std::strlen(start);
  const bool rooted = n > 0 && start[n - 1] == '\\';
  const char* kept = token;
  if (DosCurrentDir(current, DirTokenSize) == DosOk && std::strcmp(current, start) != 0) {
    const bool below = std::strncmp(current, start, n) == 0 && (rooted || current[n] == '\\');
    kept = below ? current + n + (rooted ? 0 : 1) : current;
  }
  std::memmove(spelling, kept, std::strlen(kept) + 1);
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
    if (!visit(found)) return false;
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
    SpellEntered(token, token);
    char* text = static_cast<char*>(FileListAllocate(std::strlen(token) + 1));
    std::strcpy(text, token);
    FileList.DirTable[FileList.DirCount++] = text;
    bool more = SearchGifFiles([&](const DosFindData&) { return ++total < MaxCollection; });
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
  if (GetBiosMode() != uint16_t(PickerScreen.TextMode)) SetTextModeChecked(uint16_t(PickerScreen.TextMode));
}

// An entry block for a file found: its base name, the directory's index and its identity.
static char* MakeEntry(const DosFindData& found, int16_t dirIndex) {
  char base[13];
  StripExtension(base, found.Name);
  return NewEntry(base, uint8_t(dirIndex), found.Id);
}

// The DirTable index of a directory of the list, looked for from `from` on: the counting pass
// kept the directories it could enter, in list order, so a directory of the list that is not
// there was passed over then. -1 when it is not there.
static int16_t TableIndexOf(const char* token, int16_t from) {
  for (int16_t i = from; i < FileList.DirCount; ++i)
    if (std::strcmp(FileList.DirTable[i], token) == 0) return i;
  return -1;
}

// Collects the files into the `total` slots. The directories are searched again and may hold
// fewer or more files than they did a moment ago: the pass stops when the slots are full, and
// the count is what it found, so no slot before it is left unset. Each file keeps the index of
// the directory it was found in, also when a directory before it can no longer be entered.
static int16_t CollectingPass(int16_t total) {
  char token[DirTokenSize];
  int16_t count = 0;
  NextDirectory(nullptr, nullptr);
  int16_t next = 0;   // where the next directory of the list lies in DirTable
  for (const char* at = FileList.DirList; (at = NextDirectory(at, token)) && next < FileList.DirCount;) {
    if (!EnterDirectory(token)) continue;
    SpellEntered(token, token);
    int16_t dirIndex = TableIndexOf(token, next);
    if (dirIndex < 0) continue;
    next = int16_t(dirIndex + 1);
    bool more = SearchGifFiles([&](const DosFindData& found) {
      FileList.Collection[count++] = MakeEntry(found, dirIndex);
      return count < total && count < PickerScreen.PerScreen;
    });
    if (!more) break;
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
