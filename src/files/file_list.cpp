// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "files/file_list.h"
FileListRecord FileList;
PickerScreenRecord PickerScreen;
void ResetFileList() { FileList = FileListRecord{}; PickerScreen = PickerScreenRecord{}; }
