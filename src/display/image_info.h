// What the reader found of a picture, the mode and the palette are chosen from: two instances,
// the file read last and the one before.
#pragma once
#include <cstdint>

struct ImageInfo {
  char Name[128] = {};
  int32_t FileSize = 0;
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  uint8_t Palette[3][256] = {};   // red, green, blue planes
  uint32_t TableSum = 0;          // a checksum of the colour table as read into the planes
  int16_t ColourCount = 0;
  int16_t Background = 0;
  int16_t Interlaced = 0;
};
extern ImageInfo CurrentInfo;
extern ImageInfo SavedInfo;

void ResetImageInfo();
