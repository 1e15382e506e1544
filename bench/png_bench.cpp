// Snapshot PNG writing of a 1024x768 screen in 256 colours (a photograph-like picture and a flat
// drawing, as the PC's card shows them): the indexed snapshot form against the RGB form at
// libpng's default settings, the file writes alone and with the screen render each needs, and
// the ratios between them.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_screens.h"
#include "gif_encoder/pictures.h"
#include "host/output/png/png_file.h"
#include "median_rates.h"
#include "pc/bios.h"
#include "pc/pc.h"
#include "pc/screen.h"
#include "pc/video/vga.h"

namespace {

constexpr int Width = BenchWidth, Height = BenchHeight;
using Screen = BenchScreen;
const auto& Screens = BenchScreens;

// The card in its 1024x768 256-colour mode showing the picture with its palette in the DAC.
void ShowOnCard(const Screen& s) {
  PcConfig config;
  config.Card = CardKind::Et4000;
  PcReset(config, FrontEnd{});
  Regs regs;
  regs.AX = 0x0038;
  Int10(regs);
  Picture picture = s.Make(Width, Height, s.Colours);
  std::vector<uint8_t> dac(picture.Palette.size());
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = picture.Palette[i] >> 2;
  regs = Regs{};
  regs.AX = 0x1012;
  regs.CX = uint16_t(dac.size() / 3);
  Int10Block(regs, dac.data());
  std::memcpy(Vga.Vram.data(), picture.Pixels.data(), picture.Pixels.size());
}

std::string OutputPath() {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  return std::string(dir) + "/png_bench_" + std::to_string(getpid()) + ".png";
}

void Render(ScreenImage& image) { RenderScreen(image); }
void Render(IndexedScreen& screen) { RenderIndexed(screen); }

// The file write of the screen in the form of Image; with render, each time the whole snapshot
// as a run takes it: the render, then the file.
template <class Image>
void Write(benchmark::State& state, const Screen& s, bool render) {
  ShowOnCard(s);
  Image image;
  Render(image);
  const std::string path = OutputPath();
  for (auto _ : state) {
    if (render) Render(image);
    if (WritePng(path, image) != PngResult::Ok) state.SkipWithError("write failed");
  }
  std::remove(path.c_str());
  state.counters["MP/s"] = benchmark::Counter(Width * Height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The console report, then per screen the time of the indexed form as a fraction of the RGB
// form's, for the file write and for the whole snapshot.
class RatioReporter : public MedianRates {
 public:
  void Summary() const {
    std::printf("\n%-18s %14s %14s %10s\n", "screen 1024x768", "what", "RGB / indexed", "ratio");
    for (const Screen& s : Screens) {
      for (const char* what : {"write", "snapshot"}) {
        double rgb = 0, indexed = 0;
        if (!Rate(std::string("rgb ") + what + "/" + s.Label, rgb)) continue;
        if (!Rate(std::string("indexed ") + what + "/" + s.Label, indexed)) continue;
        std::printf("%-18s %14s %6.1f / %-6.1f %9.3fx\n", s.Label, what, rgb, indexed, rgb / indexed);
      }
    }
    std::printf("(MP/s; ratio = indexed time / RGB time)\n");
  }
};

}   // namespace

int main(int argc, char** argv) {
  for (const Screen& s : Screens) {
    for (bool render : {false, true}) {
      const std::string what = render ? " snapshot/" : " write/";
      benchmark::RegisterBenchmark(("rgb" + what + s.Label).c_str(), Write<ScreenImage>, s, render);
      benchmark::RegisterBenchmark(("indexed" + what + s.Label).c_str(), Write<IndexedScreen>, s, render);
    }
  }
  return RunWithSummary<RatioReporter>(argc, argv);
}
