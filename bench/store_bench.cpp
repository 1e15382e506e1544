// The store's cost against the bare decode of the 1024x768 plasma picture, on a PC set up as a
// run sets it up: the decode with rows dropped, the decode into the XMS and into the EMS store,
// and the redisplay of the stored picture from each, with the ratios between them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "display/chipset.h"
#include "display/mode_table.h"
#include "gif/lzw.h"
#include "gif/reader.h"
#include "median_rates.h"
#include "pc/pc.h"
#include "pc/screen.h"
#include "shell/startup.h"
#include "store/ems_store.h"
#include "store/line_store.h"
#include "store/redisplay.h"
#include "store/row_sink.h"
#include "store/show_gif.h"
#include "store/xms_store.h"

namespace {

constexpr const char* PictureFile = "bplasma.gif";
constexpr uint16_t PictureHeight = 768;
constexpr double Megapixels = 1024.0 * 768.0 / 1e6;

RowResult DropRow(uint8_t*, int16_t) { return RowResult::Taken; }

// The store of the chosen kind, sized for the largest mode as the start-up sizes it.
bool SetUpStore(uint16_t kind) {
  ModeEntry largest;
  if (FindMode(ModeTable.LargestMode, largest) != LookupResult::Found) return false;
  Settings.StoreKind = kind;
  if (kind == StoreEms) {
    if (!EmsPresent()) return false;
    LineStore.EmsHandle = EmsAllocate(uint16_t((largest.Height + 15) / 16));
    return LineStore.EmsHandle != 0 && EmsPageFrame(&LineStore.FramePage, &LineStore.PageFrame) == 0;
  }
  if (XmsInit() != 0) return false;
  LineStore.XmsHandle = XmsAllocate(uint16_t((uint32_t(largest.Width) * largest.Height + 1023) / 1024));
  return LineStore.XmsHandle != 0;
}

// A fresh PC as a run builds it (ET4000 with 1 MB, XMS and EMS present), the card detected,
// its modes and the store set up, and the picture shown once on the screen as a run shows its
// first picture; then decodes go to the store, as the pre-load's do. False after naming the
// step that failed.
bool SetUpRun(benchmark::State& state, uint16_t kind) {
  PcConfig config;
  config.Card = CardKind::Et4000;
  config.VramKb = 1024;
  config.XmsKb = 4096;
  config.EmsKb = 4096;
  config.StartDir = BENCH_PICTURES_DIR;
  try {
    PcReset(config);
    ResetProgram();
    if (!DetectChipset()) return state.SkipWithError("no SuperVGA detected"), false;
    ChipsetState.Code = ComputeChipsetCode();
    FillModeTable(ChipsetState.Code);
    if (!SetUpStore(kind)) return state.SkipWithError("store not set up"), false;
    if (ShowGif(PictureFile, StoreRow) != GifResult::Ok) return state.SkipWithError("first show failed"), false;
  } catch (const PcExit&) {
    return state.SkipWithError("the program ended"), false;
  }
  LineStore.StoreActive = 1;
  return true;
}

// One decode of the picture with the sink in place; false after naming a failed or short one.
bool Decode(benchmark::State& state, bool intoStore) {
  if (ShowGif(PictureFile, intoStore ? StoreRow : DropRow) != GifResult::Ok)
    return state.SkipWithError("decode failed"), false;
  if (intoStore && LineStore.NextRow != PictureHeight) return state.SkipWithError("rows not stored"), false;
  return true;
}

void SetRate(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(Megapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BareDecode(benchmark::State& state) {
  if (!SetUpRun(state, StoreXms)) return;
  for (auto _ : state)
    if (!Decode(state, false)) break;
  SetRate(state);
}

void DecodeIntoStore(benchmark::State& state, uint16_t kind) {
  if (!SetUpRun(state, kind)) return;
  for (auto _ : state)
    if (!Decode(state, true)) break;
  SetRate(state);
}

// The redisplay is timed only once it has put back the very screen the first show drew.
void RedisplayStored(benchmark::State& state, uint16_t kind) {
  if (!SetUpRun(state, kind)) return;
  ScreenImage shown, redisplayed;
  RenderScreen(shown);
  if (!Decode(state, true)) return;
  Redisplay();
  RenderScreen(redisplayed);
  if (shown.Width != 1024 || shown.Height != PictureHeight || redisplayed.Rgb != shown.Rgb)
    return state.SkipWithError("redisplay differs from the shown picture");
  for (auto _ : state) Redisplay();
  SetRate(state);
}

// The benchmarks' names after "store/", for each store kind.
struct Store {
  uint16_t Kind;
  const char* Decode;
  const char* Redisplay;
};
constexpr Store Stores[] = {
    {StoreXms, "decode into XMS", "redisplay from XMS"},
    {StoreEms, "decode into EMS", "redisplay from EMS"},
};
constexpr const char* BareLabel = "bare decode";

std::string Named(const char* label) { return std::string("store/") + label; }

// The console report, then each step's time with its ratio to the bare decode, and for the
// redisplays also to the decode into the same store.
class StoreReporter : public MedianRates {
 public:
  void Summary() const {
    double bare = 0;
    if (!Rate(Named(BareLabel), bare)) return;
    std::printf("\n%-20s %9s %9s %12s %14s\n", "plasma 1024x768", "MP/s", "ms", "/ bare", "/ its decode");
    Line(BareLabel, bare, 0);
    for (const Store& store : Stores) {
      double decode = 0;
      if (!Rate(Named(store.Decode), decode)) continue;
      Line(store.Decode, bare, 0);
      Line(store.Redisplay, bare, decode);
    }
  }

 private:
  // One line: rate, milliseconds, time over the bare decode's, and over decode's when given.
  void Line(const char* label, double bare, double decode) const {
    double rate = 0;
    if (!Rate(Named(label), rate)) return;
    std::printf("%-20s %9.1f %9.3f %11.3fx", label, rate, 1e3 * Megapixels / rate, bare / rate);
    if (decode > 0) std::printf(" %13.3fx", decode / rate);
    std::printf("\n");
  }
};

}   // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark(Named(BareLabel).c_str(), BareDecode)->Unit(benchmark::kMillisecond);
  for (const Store& store : Stores)
    benchmark::RegisterBenchmark(Named(store.Decode).c_str(), DecodeIntoStore, store.Kind)
        ->Unit(benchmark::kMillisecond);
  for (const Store& store : Stores)
    benchmark::RegisterBenchmark(Named(store.Redisplay).c_str(), RedisplayStored, store.Kind)
        ->Unit(benchmark::kMillisecond);
  return RunWithSummary<StoreReporter>(argc, argv);
}
