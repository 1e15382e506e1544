// The row sink: decoded rows to the screen or into the EMS or XMS store; placement (interlace,
// 5:6 stretch); redisplay of the stored picture and capture of the screen into the store.
#pragma once
#include <cstdint>
#include "display/image_info.h"
#include "gif/reader.h"
#include "pc/types.h"

struct LineStoreRecord {
  // Where StoreRow sends the rows of the running decode: 0 to the screen (the first picture of a
  // play list, a preview), 1 into the store (every pre-load, shown later by Redisplay).
  uint16_t StoreActive = 0;
  uint16_t EmsHandle = 0;   // the store's block, held from start-up to the exit (0: none)
  uint16_t XmsHandle = 0;
  FarAddress PageFrame;   // the EMS page frame and the physical page the rows go through
  uint16_t FramePage = 0;
  uint16_t NextRow = 0;     // rows handed over by the running decode
  uint16_t EmsPage = 0;     // the logical EMS page mapped now
  uint32_t XmsOffset = 0;   // where the next row goes in the XMS block
  // What the store and the screen hold: the number of the decode their picture came from (a
  // capture gives the store the screen's, a redisplay the screen the store's; 0: none yet), and
  // whether the picture on the screen was drawn with the 5:6 stretch.
  uint32_t Pictures = 0;
  uint32_t StorePicture = 0;
  uint32_t ScreenPicture = 0;
  uint16_t ScreenStretched = 0;
  // The files those pictures came from; they travel with the numbers.
  PictureFile StoreFile;
  PictureFile ScreenFile;
  // What the reader found of the picture on the screen; it travels with ScreenPicture, so a
  // capture or a mode step reads the size and colours of what is shown, whatever the store holds.
  ImageInfo ScreenInfo;
};
extern LineStoreRecord LineStore;

void ResetLineStore();

// A key check the row sink runs before every 16th row when a key is waiting: its stop is the row
// sink's stop. Set by the command loop (InstallKeyChecks).
using RowKeyCheck = KeyResult (*)();
struct RowKeyChecksRecord {
  RowKeyCheck ToScreen = nullptr;   // while the rows go to the screen
  RowKeyCheck ToStore = nullptr;    // while they go into the store
};
extern RowKeyChecksRecord RowKeyChecks;
void ResetRowKeyChecks();

// Numbers the decode about to begin as the picture of the store or, with StoreActive 0, of the
// screen, which then shows it drawn as Stretch says; the file the reader opened last is its file.
void BeginPicture();
[[nodiscard]] RowResult StoreRow(uint8_t* row, int16_t count);
// Reads the file and decodes its picture from row 0 on into sink; when the rows go to the screen
// the picture's mode and palette are set first.
[[nodiscard]] GifResult ShowGif(const char* name, RowSink sink);
void PlaceRow(int16_t count, int16_t index, const uint8_t* row);
void Redisplay();
void DrawFromStore(int16_t width);
void CaptureScreen();
