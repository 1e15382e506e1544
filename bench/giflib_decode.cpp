// giflib's row decode of GIF files, all in one process: the peer of the viewer's headless slide
// show in the whole-process benchmark. Each file is opened by name and its first image read row
// by row with DGifGetLine. Exit status 1 when a file cannot be decoded.
#include <gif_lib.h>

#include <cstdio>
#include <vector>

static bool DecodeFirstImage(const char* path, std::vector<GifPixelType>& row) {
  int error = 0;
  GifFileType* file = DGifOpenFileName(path, &error);
  if (!file) return false;
  bool ok = false;
  GifRecordType type;
  while (DGifGetRecordType(file, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(file, &code, &block) != GIF_OK) break;
      while (block != nullptr && DGifGetExtensionNext(file, &block) == GIF_OK) {}
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(file) != GIF_OK) break;
    row.resize(size_t(file->Image.Width));
    ok = true;
    for (int y = 0; y < file->Image.Height && ok; ++y) ok = DGifGetLine(file, row.data(), file->Image.Width) == GIF_OK;
    break;
  }
  DGifCloseFile(file, &error);
  return ok;
}

int main(int argc, char** argv) {
  std::vector<GifPixelType> row;
  for (int i = 1; i < argc; ++i) {
    if (!DecodeFirstImage(argv[i], row)) {
      std::fprintf(stderr, "giflib_decode: cannot decode %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
