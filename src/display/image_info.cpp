// The two ImageInfo instances: the file read last and the one before it.
#include "display/image_info.h"

ImageInfo CurrentInfo;
ImageInfo SavedInfo;

void ResetImageInfo() {
  CurrentInfo = ImageInfo{};
  SavedInfo = ImageInfo{};
}
