// Decode speed of the benchmark pictures: the program's reader and decoder (rows to a sink
// that drops them, after a check that they are giflib's) and giflib's DGifGetLine on the same bytes, in megapixels per
// second, and the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif/lzw.h"
#include "gif/reader.h"
#include "giflib_rows.h"
#include "median_rates.h"
#include "pc/pc.h"
#include "shell/startup.h"
#include "store/line_store.h"
#include "store/show_gif.h"
#include "support/giflib_memory.h"

namespace {

struct Sample {
  const char* File;   // the host's own spelling, so that opening it needs no directory search
  const char* Label;
  int Pixels;
};

const Sample Samples[] = {
    {"bphoto.gif", "photograph-like 1600x1200", 1600 * 1200}, {"bplasma.gif", "plasma 1024x768", 1024 * 768},
    {"b320.gif", "320x200, 256 colours", 320 * 200},          {"b640x16.gif", "640x480, 16 colours", 640 * 480},
    {"bflat16.gif", "flat drawing, 16 colours", 1024 * 768},  {"b160.gif", "160x100, 256 colours", 160 * 100},
    {"bframe.gif", "small frame 48x32, 16 colours", 48 * 32}, {"b1x1.gif", "1x1, 2 colours", 1},
};

RowResult DropRow(uint8_t*, int16_t) { return RowResult::Taken; }

std::vector<uint8_t> OurRows;
RowResult KeepRow(uint8_t* row, int16_t count) {
  OurRows.insert(OurRows.end(), row, row + count);
  return RowResult::Taken;
}

std::vector<uint8_t> FileBytes(const Sample& s) {
  std::ifstream in(std::string(BENCH_PICTURES_DIR) + "/" + s.File, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The rows ours hands over, all of them, equal giflib's (interlaced pictures come in stream
// order from both); checked once before each run of ours is timed.
bool SameRowsAsGiflib(const Sample& s) {
  OurRows.clear();
  const bool decoded = ShowGif(s.File, KeepRow) == GifResult::Ok;
  const std::vector<uint8_t> bytes = FileBytes(s);
  GiflibMemory memory{&bytes};
  int error = 0;
  std::vector<uint8_t> row, theirs;
  return decoded && GiflibDecodeRows(DGifOpen(&memory, ReadGiflibMemory, &error), row, &theirs) && theirs == OurRows;
}

void OursRun(benchmark::State& state, const Sample& s) {
  PcConfig config;
  config.StartDir = BENCH_PICTURES_DIR;
  PcReset(config);
  ResetProgram();
  LineStore.StoreActive = 1;
  if (!SameRowsAsGiflib(s)) state.SkipWithError("the rows differ from giflib's");
  for (auto _ : state) {
    if (ShowGif(s.File, DropRow) != GifResult::Ok) state.SkipWithError("decode failed");
  }
  state.counters["MP/s"] =
      benchmark::Counter(static_cast<double>(s.Pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void GiflibRun(benchmark::State& state, const Sample& s) {
  const std::vector<uint8_t> bytes = FileBytes(s);
  std::vector<uint8_t> row;
  for (auto _ : state) {
    GiflibMemory memory{&bytes};
    int error = 0;
    if (!GiflibDecodeRows(DGifOpen(&memory, ReadGiflibMemory, &error), row)) state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(row.data());
  }
  state.counters["MP/s"] =
      benchmark::Counter(static_cast<double>(s.Pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The console report, then one line per picture with both rates and their ratio.
class RatioReporter : public MedianRates {
 public:
  void Summary() const {
    std::printf("\n%-28s %10s %10s %8s\n", "picture", "ours MP/s", "giflib", "ratio");
    for (const Sample& s : Samples) {
      double ours = 0, theirs = 0;
      if (!Rate(std::string("ours/") + s.Label, ours)) continue;
      if (!Rate(std::string("giflib/") + s.Label, theirs)) continue;
      std::printf("%-28s %10.1f %10.1f %7.2fx\n", s.Label, ours, theirs, ours / theirs);
    }
  }
};

}   // namespace

int main(int argc, char** argv) {
  for (const Sample& s : Samples) {
    benchmark::RegisterBenchmark((std::string("ours/") + s.Label).c_str(), OursRun, s);
    benchmark::RegisterBenchmark((std::string("giflib/") + s.Label).c_str(), GiflibRun, s);
  }
  return RunWithSummary<RatioReporter>(argc, argv);
}
