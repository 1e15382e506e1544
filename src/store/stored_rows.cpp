// Stored rows copied between the line store and the screen, for the redisplay and the capture.
#include "store/stored_rows.h"

#include "base/settings.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/pixels.h"
#include "gif/reader.h"
#include "pc/far_memory.h"
#include "store/line_store.h"
#include "store/row_sink.h"
#include "store/xms_store.h"

static uint16_t Smaller(uint16_t a, uint16_t b) { return a < b ? a : b; }

// Reads picture row j back from the screen. A picture drawn stretched has row j on screen line
// j + j / 5, so the store gets the picture as it is, not its stretched screen image. What counts
// is how the picture on the screen was drawn, not the stretch setting, which S switches on for
// the next redisplay only.
static void ReadPictureRow(uint16_t w, uint16_t j, uint8_t* row) {
  int32_t line = LineStore.ScreenStretched ? StretchedRow(j) : j;
  ReadRow(int16_t(w), int16_t(line), row);
}

enum class RowCopy : uint8_t { StoreToScreen, ScreenToStore };

// Copies the first n picture rows, w bytes each (cut to the room of a stored row), between the
// store and the screen through the row buffer; EMS pages are mapped as the rows reach them.
template <RowCopy direction>
static void CopyStoredRows(uint16_t w, uint16_t n) {
  const bool ems = Settings.StoreKind == StoreEms;
  const uint16_t stride = ems ? EmsSlot : XmsRowStride();
  w = Smaller(w, stride);
  uint8_t* row = GifReader.RowBuffer;
  if (ems) MapEmsPage(0);
  for (uint16_t j = 0; j < n; ++j) {
    if (ems && j > 0 && j % RowsPerPage == 0) MapEmsPage(j / RowsPerPage);
    if constexpr (direction == RowCopy::StoreToScreen) {
      if (ems) FarReadBlock(row, LineStore.PageFrame.Segment, EmsRowOffset(j), w);
      else XmsToBuffer(LineStore.XmsHandle, MakeEven(w), uint32_t(j) * stride, row);
      PlaceRow(int16_t(w), int16_t(j), row);
    } else {
      ReadPictureRow(w, j, row);
      if (ems) {
        FarWriteBlock(LineStore.PageFrame.Segment, EmsRowOffset(j), row, w);
      } else {
        if (w & 1) row[w] = 0;   // XMS moves even lengths only
        BufferToXms(LineStore.XmsHandle, MakeEven(w), uint32_t(j) * stride, row);
      }
    }
  }
}

// The picture's rows down to the mode's last line.
static uint16_t ShownRows() { return Smaller(CurrentInfo.ScreenHeight, VideoState.ModeHeight); }

void CopyStoreToScreen(uint16_t width) {
  CopyStoredRows<RowCopy::StoreToScreen>(Smaller(width, VideoState.ModeWidth), ShownRows());
}

void CopyScreenToStore(uint16_t width) {
  CopyStoredRows<RowCopy::ScreenToStore>(Smaller(width, VideoState.ModeWidth), ShownRows());
}
