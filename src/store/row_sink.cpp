// The row sink: every decoded row to the screen or into the EMS or XMS store, placement of rows
// (interlace order, 5:6 stretch), redisplay of the stored picture and capture of the screen.
#include "store/row_sink.h"

#include <cstring>

#include "base/results.h"
#include "base/settings.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "gif/reader.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "store/ems_store.h"
#include "store/xms_store.h"

LineStoreRecord LineStore;

void ResetLineStore() { LineStore = LineStoreRecord{}; }

RowKeyChecksRecord RowKeyChecks;

void ResetRowKeyChecks() { RowKeyChecks = RowKeyChecksRecord{}; }

// The row's answer to a waiting key: the key check's, else the row is taken.
static RowResult CheckKey(RowKeyCheck check) { return DosKeyWaiting() ? RowAnswer(check()) : RowResult::Taken; }

constexpr uint16_t EmsSlot = 1024;   // bytes of one row in an EMS page
constexpr uint16_t RowsPerPage = 16;

static uint16_t MakeEven(uint32_t n) { return uint16_t(n + (n & 1)); }

// The widest mode of the table: the XMS block was sized for the largest mode, so a stored row
// never takes more than its width.
static uint16_t WidestMode() {
  uint16_t widest = 0;
  for (uint16_t i = 0; i < ModeTable.Count; ++i)
    if (ModeTable.Entries[i].Width > widest) widest = ModeTable.Entries[i].Width;
  return widest;
}

// Bytes between XMS rows: the picture width made even, cut to the widest mode so that the rows
// of a picture wider than any mode still fit the block (nothing beyond that width can be shown).
static uint16_t XmsRowStride() {
  uint16_t stride = MakeEven(CurrentInfo.ScreenWidth);
  uint16_t widest = WidestMode();
  return stride < widest ? stride : widest;
}

static uint16_t EmsRowOffset(uint16_t row) {
  return uint16_t(LineStore.PageFrame.Offset + (row % RowsPerPage) * EmsSlot);
}

static void MapEmsPage(uint16_t logical) {
  LineStore.EmsPage = logical;
  EmsMap(LineStore.EmsHandle, uint8_t(LineStore.FramePage), logical);
}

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

void BeginPicture() {
  uint32_t number = ++LineStore.Pictures;
  if (LineStore.StoreActive) {
    LineStore.StorePicture = number;
    LineStore.StoreFile = GifReader.Opened;
    return;
  }
  LineStore.ScreenPicture = number;
  LineStore.ScreenFile = GifReader.Opened;
  LineStore.ScreenInfo = CurrentInfo;
  LineStore.ScreenStretched = Settings.Stretch;
}

// Sets up a decode: the picture's mode and palette when its rows go to the screen, its centring
// and its number.
static void BeginShowing() {
  if (!LineStore.StoreActive) {
    SetModeForPicture();
    LoadPalette();
  }
  ComputeCentring();
  BeginPicture();
}

GifResult ShowGif(const char* name, RowSink sink) {
  LineStore.NextRow = 0;
  return DecodeGif(name, PictureTarget{BeginShowing, sink});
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

// The screen line of picture row p with the 5:6 stretch: every fifth row is drawn twice.
static int32_t StretchedRow(int32_t p) { return p + p / 5; }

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

void Redisplay() {
  SetModeForPicture();
  ComputeCentring();
  LoadPalette();
  DrawFromStore(int16_t(CurrentInfo.ScreenWidth));
  LineStore.ScreenPicture = LineStore.StorePicture;
  LineStore.ScreenFile = LineStore.StoreFile;
  LineStore.ScreenInfo = CurrentInfo;
  LineStore.ScreenStretched = Settings.Stretch;
}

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

void DrawFromStore(int16_t width) {
  ScreenOff();
  uint16_t w = Smaller(uint16_t(width), VideoState.ModeWidth);
  CopyStoredRows<RowCopy::StoreToScreen>(w, Smaller(CurrentInfo.ScreenHeight, VideoState.ModeHeight));
  ScreenOn();
}

void CaptureScreen() {
  CurrentInfo = LineStore.ScreenInfo;
  CurrentInfo.Interlaced = 0;   // the store gets the rows in screen order
  LineStore.StorePicture = LineStore.ScreenPicture;
  LineStore.StoreFile = LineStore.ScreenFile;
  PreparePalette(GifReader.Handle < 0 ? PaletteStart::Kept : PaletteStart::File);
  ComputeCentring();
  uint16_t w = Smaller(CurrentInfo.ScreenWidth, VideoState.ModeWidth);
  CopyStoredRows<RowCopy::ScreenToStore>(w, Smaller(CurrentInfo.ScreenHeight, VideoState.ModeHeight));
}
