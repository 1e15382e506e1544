// The FileList and PickerScreen records: the directory list, collection and play list, and the
// picker's text screen geometry.
#include "files/file_list.h"

#include <cstdlib>

#include "base/run_end.h"
#include "files/entries.h"

// Holds the two records the file code shares, with an allocator that ends the program rather than
// return null. A reset frees the blocks the list owns, then restores both records' first values.
FileListRecord FileList;
PickerScreenRecord PickerScreen;

static void FreeBlocks(char** blocks, int16_t count) {
  for (int16_t i = 0; i < count; ++i) std::free(blocks[i]);
  std::free(blocks);
}

static void FreeCollection() {
  if (FileList.Collection) FreeBlocks(FileList.Collection, FileList.CollectionCount);
  std::free(FileList.SelectionNumbers);
  if (FileList.DirTable) FreeBlocks(FileList.DirTable, FileList.DirCount);
}

void ResetFileList() {
  if (FileList.Owned) ReleaseEntries(FileList.PlayNames);
  FreeCollection();
  // Must follow the frees, which read the old pointers, counts and Owned; with these cleared, a
  // second reset finds nothing to free.
  FileList = FileListRecord{};
  PickerScreen = PickerScreenRecord{};
}

void FileListOutOfMemory() {
  WriteError("out of memory\n");
  ExitReleasing(1);
}

void* FileListAllocate(size_t size) {
  void* block = std::malloc(size);
  if (!block) FileListOutOfMemory();
  return block;
}
