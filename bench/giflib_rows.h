// giflib's row decode of a GIF's first image (DGifGetLine, one row at a time, extensions
// skipped): the peer of the decoder benchmark and of the whole-process benchmark.
#pragma once
#include <gif_lib.h>

#include <vector>

// Decodes the first image of an opened file into row, one row after the other, and closes the
// file; false when giflib failed or there is no image. With all, every row is appended to it.
inline bool GiflibDecodeRows(GifFileType* file, std::vector<GifPixelType>& row,
                             std::vector<GifPixelType>* all = nullptr) {
  if (file == nullptr) return false;
  bool ok = false;
  GifRecordType type;
  while (DGifGetRecordType(file, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(file, &code, &block) != GIF_OK) break;
      while (block != nullptr && DGifGetExtensionNext(file, &block) == GIF_OK) {
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(file) != GIF_OK) break;
    row.resize(static_cast<size_t>(file->Image.Width));
    ok = true;
    for (int y = 0; y < file->Image.Height && ok; ++y) {
      ok = DGifGetLine(file, row.data(), file->Image.Width) == GIF_OK;
      if (all) all->insert(all->end(), row.begin(), row.end());
    }
    break;
  }
  int error = 0;
  DGifCloseFile(file, &error);
  return ok;
}
