// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "gif/reader.h"
GifReaderRecord GifReader;
void ResetGifReader() { GifReader = GifReaderRecord{}; }
int16_t ReadGif(const char*, int16_t) { return 1; }
int16_t ShowGif(const char*) { return 1; }
int16_t ReadColourTable(int16_t, uint8_t[3][256]) { return 1; }
int16_t SkipSubBlocks() { return 1; }
int16_t ReadByte() { return -1; }
int32_t ReadBytes(uint8_t*, uint16_t) { return -1; }
