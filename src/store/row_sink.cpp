// The row sink: every decoded row to the screen or into the EMS or XMS store, and the placement
// of rows on the screen (interlace order, 5:6 stretch).
#include "store/row_sink.h"

#include "base/results.h"
#include "base/settings.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "pc/dos.h"
#include "pc/far_memory.h"
#include "store/line_store.h"
#include "store/xms_store.h"

RowKeyChecksRecord RowKeyChecks;

void ResetRowKeyChecks() { RowKeyChecks = RowKeyChecksRecord{}; }

// The row's answer to a waiting key: the key check's, else the row is taken.
static RowResult CheckKey(RowKeyCheck check) { return DosKeyWaiting() ? RowAnswer(check()) : RowResult::Taken; }

// Swaps pixel values 0 and the background index, when the 256-colour palette preparation moved
// the background colour to entry 0.
static void ExchangeBackground(uint8_t* row, int16_t count) {
  int16_t b = CurrentInfo.Background;
  if (PaletteState.PreparedColours != 256 || b <= 0 || b > 255) return;
  for (int16_t i = 0; i < count; ++i) {
    if (row[i] == 0) row[i] = uint8_t(b);
    else if (row[i] == b) row[i] = 0;
  }
}

static RowResult RowToEms(uint8_t* row, int16_t count) {
  uint16_t j = LineStore.NextRow;
  if (j == 0) {
    MapEmsPage(0);
  } else if (j % RowsPerPage == 0) {
    const RowResult key = CheckKey(RowKeyChecks.ToStore);
    if (key != RowResult::Taken) return key;
    MapEmsPage(uint16_t(LineStore.EmsPage + 1));
  }
  uint16_t bytes = count < int16_t(EmsSlot) ? uint16_t(count) : EmsSlot;
  FarWriteBlock(LineStore.PageFrame.Segment, EmsRowOffset(j), row, bytes);
  return RowResult::Taken;
}

static RowResult RowToXms(uint8_t* row, int16_t count) {
  uint16_t j = LineStore.NextRow;
  if (j % RowsPerPage == 0) {
    const RowResult key = CheckKey(RowKeyChecks.ToStore);
    if (key != RowResult::Taken) return key;
  }
  uint16_t stride = XmsRowStride();
  uint16_t length = uint16_t(count) < stride ? uint16_t(count) : stride;
  if (length & 1) row[length++] = 0;   // XMS moves even lengths only
  LineStore.XmsOffset = uint32_t(j) * stride;
  BufferToXms(LineStore.XmsHandle, length, LineStore.XmsOffset, row);
  return RowResult::Taken;
}

RowResult StoreRow(uint8_t* row, int16_t count) {
  // Data that hold more rows than the picture: those at or past its height are not part of it.
  // They are dropped as the rows below the mode are: no key is looked for and the count stays.
  if (LineStore.NextRow >= CurrentInfo.ScreenHeight) return RowResult::Taken;
  if (count < 0) count = 0;
  ExchangeBackground(row, count);
  if (LineStore.StoreActive == 0) {
    if (LineStore.NextRow % RowsPerPage == 0) {
      const RowResult key = CheckKey(RowKeyChecks.ToScreen);
      if (key != RowResult::Taken) return key;
    }
    PlaceRow(count, int16_t(LineStore.NextRow), row);
  } else {
    // rows below the mode's last line are dropped: no key is looked for and the count stays
    if (LineStore.NextRow >= VideoState.ModeHeight) return RowResult::Taken;
    const RowResult result = Settings.StoreKind == StoreEms ? RowToEms(row, count) : RowToXms(row, count);
    if (result != RowResult::Taken) return result;
  }
  ++LineStore.NextRow;
  return RowResult::Taken;
}

// The picture row of decoding index `index` in an interlaced picture of height h.
static int32_t InterlacedRow(int32_t index, int32_t h) {
  int32_t a = (h + 7) / 8, b = (h + 3) / 4, c = (h + 1) / 2;
  if (index < a) return 8 * index;
  if (index < b) return 8 * (index - a) + 4;
  if (index < c) return 4 * (index - b) + 2;
  return 2 * (index - c) + 1;
}

static void WriteLine(int16_t count, int32_t y, const uint8_t* row) {
  if (y <= INT16_MAX) WriteRow(count, int16_t(y), row);
}

void PlaceRow(int16_t count, int16_t index, const uint8_t* row) {
  int32_t p = uint16_t(index);
  if (CurrentInfo.Interlaced) p = InterlacedRow(p, CurrentInfo.ScreenHeight);
  if (Settings.Stretch) {
    int32_t y = StretchedRow(p);
    WriteLine(count, y, row);
    if ((p + 1) % 5 == 0) WriteLine(count, y + 1, row);
  } else {
    WriteLine(count, p, row);
  }
}
