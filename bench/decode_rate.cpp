// Decode speed of the program's GIF reader and decoder (rows to a sink that drops them), the same
// source built natively and for the page's module: bench/web_bench.mjs runs both on the same
// pictures and prints their ratio. Arguments: the pictures' folder, then NAME:PIXELS pairs.
// Prints one line per picture: its name and the median megapixels per second of five rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gif/lzw.h"
#include "gif/reader.h"
#include "pc/pc.h"
#include "shell/startup.h"
#include "store/line_store.h"
#include "store/show_gif.h"

constexpr int Rounds = 5;
constexpr double RoundSeconds = 0.4;   // each round decodes the picture for at least this long

static RowResult DropRow(uint8_t*, int16_t) { return RowResult::Taken; }

static double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One round: megapixels per second over as many decodes as fit in RoundSeconds; 0 on a failure.
static double Round(const char* name, double pixels) {
  const double start = Seconds();
  int decodes = 0;
  double now = start;
  do {
    if (ShowGif(name, DropRow) != GifResult::Ok) return 0;
    ++decodes;
    now = Seconds();
  } while (now - start < RoundSeconds);
  return pixels * decodes / 1e6 / (now - start);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: decode_rate FOLDER NAME:PIXELS...\n");
    return 2;
  }
  PcConfig config;
  config.StartDir = argv[1];
  PcReset(config);
  ResetProgram();
  LineStore.StoreActive = 1;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t colon = arg.find(':');
    const std::string name = arg.substr(0, colon);
    const double pixels = colon == std::string::npos ? 0 : std::atof(arg.c_str() + colon + 1);
    std::vector<double> rates;
    for (int round = 0; round < Rounds; ++round) rates.push_back(Round(name.c_str(), pixels));
    std::sort(rates.begin(), rates.end());
    std::printf("%s %.2f %.2f %.2f\n", name.c_str(), rates[Rounds / 2], rates.front(), rates.back());
  }
  return 0;
}
