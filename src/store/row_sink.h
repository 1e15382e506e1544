// The row sink: decoded rows to the screen or into the EMS or XMS store; placement (interlace,
// 5:6 stretch); redisplay of the stored picture and capture of the screen into the store.
#pragma once
#include <cstdint>
#include "pc/types.h"

struct LineStoreRecord {
  uint16_t StoreActive = 0;
  uint16_t EmsHandle = 0;
  uint16_t XmsHandle = 0;
  FarAddress PageFrame;
  uint16_t FramePage = 0;
  uint16_t NextRow = 0;
  uint16_t EmsPage = 0;
  uint32_t XmsOffset = 0;
};
extern LineStoreRecord LineStore;

void ResetLineStore();
int16_t StoreRow(uint8_t* row, int16_t count);
int16_t PlaceRow(int16_t count, int16_t index, const uint8_t* row);
int16_t Redisplay();
int16_t DrawFromStore(int16_t width);
int16_t CaptureScreen();
