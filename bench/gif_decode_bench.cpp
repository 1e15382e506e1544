// Decode speed of the benchmark pictures: the program's reader and decoder (rows to a sink
// that drops them, after a check that they are giflib's) and giflib's DGifGetLine on the same bytes, in megapixels per
// second, and the ratio of the two. For the smallest picture, whose time is all fixed cost, also
// the floor under it: the host calls alone that the emulated DOS makes to open, look at, read
// and close the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The host calls of one picture's open, look, read and close, on the same file and with the same
// arguments as the emulated DOS gives them: what no reader can go below.
void HostCallsRun(benchmark::State& state, const Sample& s) {
  const std::string path = std::string(BENCH_PICTURES_DIR) + "/" + s.File;
  static uint8_t chunk[ReadChunkSize];
  for (auto _ : state) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
      state.SkipWithError("open failed");
      break;
    }
    struct statx look;
    const bool looked = statx(descriptor, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &look) == 0;
    const ssize_t got = pread(descriptor, chunk, sizeof chunk, 0);
    close(descriptor);
    if (!looked || got <= 0) state.SkipWithError("the look or the read failed");
  }
  state.counters["MP/s"] =
      benchmark::Counter(static_cast<double>(s.Pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

const Sample& Smallest() { return Samples[std::size(Samples) - 1]; }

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
    double ours = 0, floor = 0;
    const Sample& s = Smallest();
    if (Rate(std::string("ours/") + s.Label, ours) && Rate(std::string("host calls/") + s.Label, floor))
      std::printf("\n%s: ours %.2f us, its host calls alone %.2f us, ours / host calls %.2fx\n", s.Label, 1.0 / ours,
                  1.0 / floor, floor / ours);
  }
};

}   // namespace

int main(int argc, char** argv) {
  for (const Sample& s : Samples) {
    benchmark::RegisterBenchmark((std::string("ours/") + s.Label).c_str(), OursRun, s);
    benchmark::RegisterBenchmark((std::string("giflib/") + s.Label).c_str(), GiflibRun, s);
  }
  benchmark::RegisterBenchmark((std::string("host calls/") + Smallest().Label).c_str(), HostCallsRun, Smallest());
  return RunWithSummary<RatioReporter>(argc, argv);
}
