// The FileList: directory list, collection and play list; the picker's text screen geometry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "pc/dos.h"

constexpr int16_t MaxCollection = 484;

struct FileListRecord {
  char DirList[256] = {};
  char StartDir[256] = {};
  char** DirTable = nullptr;   // DirCount directory texts, as they stood in DirList
  int16_t DirCount = 0;
  char** Collection = nullptr;   // CollectionCount + 1 slots, the last empty
  int16_t CollectionCount = 0;
  int16_t* SelectionNumbers = nullptr;
  char** PlayNames = nullptr;   // PlayCount + 1 slots, the last empty
  int16_t PlayCount = 0;
  // The entry the command loop is at. While a picture is on the screen and the next one is
  // pre-loaded into the store, Current names the pre-loaded entry (the one shown next), so the
  // picture on the screen is the entry one step back; a key command that acts on the screen's
  // picture steps back first.
  int16_t Current = 0;
  // 1: PlayNames and its entries were made by CopyEntries and are freed by the next picker run
  // or by a removal; 0: PlayNames points into the program's arguments, which are not freed.
  uint16_t Owned = 0;
  uint16_t Reverse = 0;
  uint16_t CurrentDirGiven = 0;   // NextDirectory has handed out the current directory
};
extern FileListRecord FileList;

struct PickerScreenRecord {
  int16_t TextMode = 3;
  int16_t TextCols = 80;
  int16_t TextRows = 25;
  int16_t PerScreen = 150;   // names the screen holds: TextCols / 12 columns of TextRows
  int16_t PickerRow = 0;
  int16_t PickerColumn = 0;
};
extern PickerScreenRecord PickerScreen;

// First values again; the blocks the collection and an owned play list hold are freed.
void ResetFileList();
// A heap block for the file list; when there is none the program ends with "out of memory\n",
// exit code 1, through ExitReleasing.
void* FileListAllocate(size_t size);
[[noreturn]] void FileListOutOfMemory();
// A collected entry's block: the name, its zero byte, the DirIndex byte (which DirTable text the
// file was found in), then the file's identity as the search listed it.
inline size_t EntryBlockSize(const char* entry) { return std::strlen(entry) + 2 + sizeof(DosFileId); }
inline uint8_t DirIndexOf(const char* entry) { return uint8_t(entry[std::strlen(entry) + 1]); }
inline DosFileId EntryIdOf(const char* entry) {
  DosFileId id;
  std::memcpy(&id, entry + std::strlen(entry) + 2, sizeof id);
  return id;
}
