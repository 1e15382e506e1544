// giflib's row decode of GIF files, all in one process: the peer of the viewer's headless slide
// show in the whole-process benchmark. Each file is opened by name and its first image read row
// by row with DGifGetLine. Exit status 1 when a file cannot be decoded.
#include <cstdio>
#include <vector>

#include "giflib_rows.h"

int main(int argc, char** argv) {
  std::vector<GifPixelType> row;
  for (int i = 1; i < argc; ++i) {
    int error = 0;
    if (!GiflibDecodeRows(DGifOpenFileName(argv[i], &error), row)) {
      std::fprintf(stderr, "giflib_decode: cannot decode %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
