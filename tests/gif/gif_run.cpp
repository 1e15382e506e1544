// Shared helpers of the gif tests.
#include "gif/gif_run.h"

#include <algorithm>
#include <cstring>

#include "gif/lzw.h"
#include "gif/reader.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"
#include "shell/startup.h"
#include "store/line_store.h"
#include "store/show_gif.h"
#include "support/gif_fixtures.h"
#include "support/giflib_memory.h"

// Puts a GIF held in memory through the decoder and through giflib, so that tests can compare the
// rows. The bytes go to a temporary file, the PC and program state are reset, and the sink appends
// each row to one global record, which is then copied into the result. Since that record is
// shared, it has to be emptied before another picture is shown. The other helpers derive the
// expected rows from plain pixels and build random damaged code streams.
RecordedRows Recorded;

RowResult RecordRow(uint8_t* row, int16_t count) {
  ++Recorded.Calls;
  Recorded.Rows.emplace_back(row, row + count);
  // Calls already counts this row, so a StopAtRow of 3 keeps three rows and stops on the third; 0
  // never stops.
  if (Recorded.StopAtRow != 0 && Recorded.Calls == Recorded.StopAtRow) return RowResult::Stop;
  return RowResult::Taken;
}

void FreshPc(const TempDir& dir) {
  PcConfig config;
  config.StartDir = dir.Path();
  PcReset(config);
  ResetProgram();
  LineStore.StoreActive = 1;
  // This replaces StopAtRow too, so a stop row must be set after this call, as Run does.
  Recorded = RecordedRows{};
}

static GifRun Run(const std::vector<uint8_t>& bytes, int16_t display, int stopAtRow) {
  TempDir dir;
  dir.Write("PIC.GIF", bytes);
  FreshPc(dir);
  Recorded.StopAtRow = stopAtRow;
  GifRun run;
  run.Result = int16_t(display ? ShowGif("PIC.GIF", RecordRow) : ReadGif("PIC.GIF"));
  run.Rows = Recorded.Rows;
  run.OpenFiles = DosQuery().OpenFiles;
  return run;
}

GifRun ShowBytes(const std::vector<uint8_t>& bytes, int stopAtRow) { return Run(bytes, 1, stopAtRow); }
GifRun ReadInfo(const std::vector<uint8_t>& bytes) { return Run(bytes, 0, 0); }

namespace {

// Reads the first image's rows; false when giflib reports an error on the way.
bool FirstImage(GifFileType* file, RowList& rows) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(file, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return true;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return false;
      // giflib hands out an extension one sub-block at a time, then null; all must be consumed
      // before the next record can be read.
      while (block != nullptr) {
        if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return false;
    if (DGifGetImageDesc(file) == GIF_ERROR) return false;
    const int width = file->Image.Width, height = file->Image.Height;
    for (int y = 0; y < height; ++y) {
      std::vector<uint8_t> row(static_cast<size_t>(width));
      if (DGifGetLine(file, row.data(), width) == GIF_ERROR) return false;
      rows.push_back(row);
    }
    return true;
  }
}

}   // namespace

RowList GiflibRows(const std::vector<uint8_t>& bytes, bool& error) {
  GiflibMemory memory{&bytes};
  int code = 0;
  GifFileType* file = DGifOpen(&memory, ReadGiflibMemory, &code);
  RowList rows;
  error = file == nullptr || !FirstImage(file, rows);
  if (file != nullptr) DGifCloseFile(file, &code);
  // Rows read before the failure are dropped, so an error always comes with an empty list.
  if (error) rows.clear();
  return rows;
}

RowList RowsOf(const std::vector<uint8_t>& pixels, int width, bool interlaced) {
  RowList rows;
  const int height = static_cast<int>(pixels.size()) / width;
  auto add = [&](int y) { rows.emplace_back(pixels.begin() + y * width, pixels.begin() + (y + 1) * width); };
  if (!interlaced) {
    for (int y = 0; y < height; ++y) add(y);
    return rows;
  }
  static constexpr int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
  // Rows come in stored order, as giflib's do: for height 9 they are 0, 8, then 4, then 2, 6, then
  // 1, 3, 5, 7.
  for (int pass = 0; pass < 4; ++pass)
    for (int y = Start[pass]; y < height; y += Step[pass]) add(y);
  return rows;
}

std::vector<uint8_t> RandomDamagedStream(const std::function<uint32_t(uint32_t)>& next, int i, int sizes,
                                         int longCount) {
  const int m = 2 + static_cast<int>(next(uint32_t(sizes)));
  std::vector<int> codes;
  if (next(4) != 0) codes.push_back(1 << m);
  // With m = 2, clear is 4 and end is 5, so the first free entry is 6.
  int nextFree = (1 << m) + 2;
  const int count = 1 + static_cast<int>(next(uint32_t(i % 4 == 0 ? longCount : 300)));
  for (int k = 0; k < count; ++k) {
    const uint32_t pick = next(100);
    int code = pick < 3   ? (1 << m)
               : pick < 6 ? static_cast<int>(next(4096))
                          : static_cast<int>(next(static_cast<uint32_t>(nextFree + 1)));
    // An end code here would finish the data early, so it becomes 0.
    if (code == (1 << m) + 1) code = 0;
    codes.push_back(code);
    nextFree = code == (1 << m) ? (1 << m) + 2 : std::min(nextFree + 1, 4096);
  }
  if (next(2)) codes.push_back((1 << m) + 1);
  std::vector<uint8_t> data =
      GifBytes().U8(m).Blocks(PackCodes(m, codes), 1 + static_cast<int>(next(255)), next(2) != 0).Take();
  // At least one byte stays, the minimum code size.
  if (next(3) == 0) data.resize(1 + next(static_cast<uint32_t>(data.size())));
  if (next(5) == 0 && data.size() > 1) data[1 + next(static_cast<uint32_t>(data.size() - 1))] = 0;
  return data;
}
