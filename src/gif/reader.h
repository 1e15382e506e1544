// The GIF stream reader: header, screen descriptor, colour table, the blocks up to the first image,
// then (when asked to show) the mode, the palette and the LZW decode.
#pragma once
#include <cstdint>

constexpr int RowBufferSize = 2048;
constexpr int RowBufferSlack = 16;   // room for the decoder's chunked stores past the row

struct GifReaderRecord {
  int32_t Handle = -1;   // the open file, -1 when none
  uint8_t RowBuffer[RowBufferSize + RowBufferSlack] = {};
};
extern GifReaderRecord GifReader;

void ResetGifReader();
int16_t ReadGif(const char* name, int16_t display);
int16_t ShowGif(const char* name);
int16_t ReadColourTable(int16_t count, uint8_t planes[3][256]);
int16_t SkipSubBlocks();
int16_t ReadByte();
// Reads up to count bytes of the open file; the number delivered, or -1 on an error.
int32_t ReadBytes(uint8_t* buffer, uint16_t count);
