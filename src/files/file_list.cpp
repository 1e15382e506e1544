// The FileList and PickerScreen records: the directory list, collection and play list, and the
// picker's text screen geometry.
#include "files/file_list.h"

FileListRecord FileList;
PickerScreenRecord PickerScreen;

void ResetFileList() {
  FileList = FileListRecord{};
  PickerScreen = PickerScreenRecord{};
}
