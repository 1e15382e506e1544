// The two ImageInfo instances: the file read last and the one before it.
#include "gif/image_info.h"

ImageInfo CurrentInfo;
ImageInfo SavedInfo;

void ResetImageInfo() {
  CurrentInfo = ImageInfo{};
  SavedInfo = ImageInfo{};
}
