// The --gif frame encoder against giflib's: one 1024x768 frame (a photograph-like picture in 256
// colours, a flat drawing in 16 and a dithered plasma in 256), ours (LZW in segments, local colour table, sub-blocks)
// on one thread with its tables kept from frame to frame as the frame pool keeps them: a run on one CPU encodes
// LzwLanes segments at once, each with a wide table ("ours"), each of the pool's threads one segment at a time with a
// narrow one ("threads'"); against EGifPutLine writing the same image into memory; ours against one segment at a time
// with one wide table ("one-at-a-time", what encoding segments together gains); and ours against the same frame coded
// with one table through the whole frame (what the segments cost, in time and in bytes).
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_screens.h"
#include "gif_encoder/pictures.h"
#include "host/output/gif/gif_lzw.h"
#include "host/output/gif/gif_writer.h"
#include "median_rates.h"

namespace {

constexpr int Width = BenchWidth, Height = BenchHeight;
using Frame = BenchScreen;
Picture BenchPlasma(int w, int h, int c) { return PlasmaPicture(w, h, c); }
// the screens of the other benchmarks, and a plasma in 256 colours: the third kind of the slides
const Frame Frames[] = {BenchScreens[0], BenchScreens[1], {"plasma", BenchPlasma, 256}};

IndexedScreen CanvasOf(const Frame& f) {
  const Picture picture = f.Make(Width, Height, f.Colours);
  IndexedScreen canvas;
  canvas.Width = Width;
  canvas.Height = Height;
  canvas.Pixels = picture.Pixels;
  canvas.Colours = f.Colours;
  std::memcpy(canvas.Palette, picture.Palette.data(), picture.Palette.size());
  return canvas;
}

// The frame encoded with wide tables or narrow ones, lanes segments at a time.
void Encode(benchmark::State& state, const Frame& f, bool wide, size_t lanes) {
  const IndexedScreen canvas = CanvasOf(f);
  LzwTable tables[LzwLanes];
  for (LzwTable& table : tables) table.Wide = wide;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    GifFrameJob job;
    GifFramePrepare(canvas, GifRect{0, 0, Width, Height}, 300, job);
    for (size_t i = 0; i < job.Segments.size(); i += lanes)
      GifFrameEncodeSegments(job, i, std::min(lanes, job.Segments.size() - i), tables);
    GifFrameJoin(job);
    bytes = std::move(job.Bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["MP/s"] = benchmark::Counter(Width * Height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes.size());
}

void Ours(benchmark::State& state, const Frame& f) { Encode(state, f, true, LzwLanes); }
void Threads(benchmark::State& state, const Frame& f) { Encode(state, f, false, 1); }
void OneAtATime(benchmark::State& state, const Frame& f) { Encode(state, f, true, 1); }

// The frame's pixels coded as one stream from one table (reset when full), as before segments.
void WholeFrame(benchmark::State& state, const Frame& f) {
  const IndexedScreen canvas = CanvasOf(f);
  LzwOptions options;
  options.MinCodeSize = f.Colours > 16 ? 8 : 4;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    bytes.clear();
    LzwEncode(canvas.Pixels.data(), canvas.Pixels.size(), options, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["MP/s"] = benchmark::Counter(Width * Height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes.size());
}

int ToMemory(GifFileType* file, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(file->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

// The same frame through giflib: screen and image descriptor, a local colour map, the rows.
bool Giflib(const IndexedScreen& canvas, std::vector<uint8_t>& bytes) {
  int error = 0;
  GifFileType* file = EGifOpen(&bytes, ToMemory, &error);
  if (!file) return false;
  int bits = 1;
  while ((1 << bits) < canvas.Colours) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  for (int i = 0; i < canvas.Colours; ++i)
    map->Colors[i] = GifColorType{canvas.Palette[i][0], canvas.Palette[i][1], canvas.Palette[i][2]};
  bool ok = EGifPutScreenDesc(file, Width, Height, 8, 0, nullptr) == GIF_OK &&
            EGifPutImageDesc(file, 0, 0, Width, Height, false, map) == GIF_OK;
  std::vector<GifPixelType> row(Width);
  for (int y = 0; ok && y < Height; ++y) {
    std::memcpy(row.data(), &canvas.Pixels[size_t(y) * Width], Width);
    ok = EGifPutLine(file, row.data(), Width) == GIF_OK;
  }
  GifFreeMapObject(map);
  return EGifCloseFile(file, &error) == GIF_OK && ok;
}

void Peer(benchmark::State& state, const Frame& f) {
  const IndexedScreen canvas = CanvasOf(f);
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    bytes.clear();
    if (!Giflib(canvas, bytes)) state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["MP/s"] = benchmark::Counter(Width * Height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes.size());
}

class RatioReporter : public MedianRates {
 public:
  void Summary() const {
    std::printf("\n%-18s %18s %10s\n", "frame 1024x768", "giflib / ours", "ratio");
    for (const Frame& f : Frames) {
      double ours = 0, giflib = 0;
      if (!Rate(std::string("ours/") + f.Label, ours) || !Rate(std::string("giflib/") + f.Label, giflib)) continue;
      std::printf("%-18s %8.1f / %-8.1f %9.3fx\n", f.Label, giflib, ours, giflib / ours);
    }
    for (const Frame& f : Frames) {
      double threads = 0, giflib = 0;
      if (!Rate(std::string("threads'/") + f.Label, threads) || !Rate(std::string("giflib/") + f.Label, giflib))
        continue;
      std::printf("%-18s %8.1f / %-8.1f %9.3fx  (a thread's narrow table)\n", f.Label, giflib, threads,
                  giflib / threads);
    }
    std::printf("(MP/s; ratio = our time / giflib's time)\n");
    std::printf("\n%-18s %18s %10s\n", "frame 1024x768", "one at a time / ours", "ratio");
    for (const Frame& f : Frames) {
      double ours = 0, one = 0;
      if (!Rate(std::string("ours/") + f.Label, ours) || !Rate(std::string("one-at-a-time/") + f.Label, one)) continue;
      std::printf("%-18s %8.1f / %-8.1f %9.3fx\n", f.Label, one, ours, one / ours);
    }
    std::printf("(MP/s; ratio = our time / that of one segment at a time with one wide table)\n");
    std::printf("\n%-18s %18s %10s\n", "frame 1024x768", "whole / segments", "ratio");
    for (const Frame& f : Frames) {
      double ours = 0, whole = 0;
      if (!Rate(std::string("ours/") + f.Label, ours) || !Rate(std::string("whole-frame/") + f.Label, whole)) continue;
      std::printf("%-18s %8.1f / %-8.1f %9.3fx\n", f.Label, whole, ours, whole / ours);
    }
    std::printf("(MP/s; ratio = the segments' time / one table's; the image data alone in whole-frame)\n");
  }
};

}   // namespace

int main(int argc, char** argv) {
  for (const Frame& f : Frames) {
    benchmark::RegisterBenchmark((std::string("ours/") + f.Label).c_str(), Ours, f);
    benchmark::RegisterBenchmark((std::string("threads'/") + f.Label).c_str(), Threads, f);
    benchmark::RegisterBenchmark((std::string("one-at-a-time/") + f.Label).c_str(), OneAtATime, f);
    benchmark::RegisterBenchmark((std::string("giflib/") + f.Label).c_str(), Peer, f);
    benchmark::RegisterBenchmark((std::string("whole-frame/") + f.Label).c_str(), WholeFrame, f);
  }
  return RunWithSummary<RatioReporter>(argc, argv);
}
