// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "gif/image_info.h"
ImageInfo CurrentInfo;
ImageInfo SavedInfo;
void ResetImageInfo() { CurrentInfo = ImageInfo{}; SavedInfo = ImageInfo{}; }
