// The line store: where the rows of a pre-loaded picture lie in the EMS or XMS block, and what
// the store and the screen hold.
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

// The EMS layout: sixteen rows to a 16 KB page, the first 1024 bytes of each.
constexpr uint16_t EmsSlot = 1024;
constexpr uint16_t RowsPerPage = 16;

inline uint16_t MakeEven(uint32_t n) { return uint16_t(n + (n & 1)); }
// Where stored row `row` lies in the page frame, once its page is mapped.
inline uint16_t EmsRowOffset(uint16_t row) {
  return uint16_t(LineStore.PageFrame.Offset + (row % RowsPerPage) * EmsSlot);
}
// Maps logical page `logical` of the store into the page frame.
void MapEmsPage(uint16_t logical);
// Bytes between XMS rows: the picture width made even, cut to the widest mode.
uint16_t XmsRowStride();
