// Writes one set of pictures into a folder: the bundled samples the slide show presents, or the
// large pictures the benchmarks read.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "gif_encoder/gif_encoder.h"
#include "gif_encoder/pictures.h"

namespace {

// Generates a fixed set of pictures as GIF files, one set per run. The first argument selects a
// table, and WriteSet takes its rows in order: Encode draws the picture and wraps it in a
// one-image stream, then WriteFile stores the bytes in the folder. The exit code is 0 for success,
// 1 for a failed write and 2 for wrong arguments.
struct Sample {
  const char* Name;
  Picture (*Make)(int, int, int);
  int Width;
  int Height;
  int Colours;
  bool Interlaced;
};

Picture Photo(int w, int h, int c) { return PhotoPicture(w, h, c); }
Picture Plasma(int w, int h, int c) { return PlasmaPicture(w, h, c); }
Picture Drawing(int w, int h, int c) { return DrawingPicture(w, h, c); }

// Sizes must fit 16 bits and colours must not exceed 256, as Encode and the generators narrow them
// without a check.
constexpr Sample Samples[] = {
    {"photo320.gif", Photo, 320, 200, 256, false}, {"draw320.gif", Drawing, 320, 200, 16, false},
    {"photo640.gif", Photo, 640, 480, 256, false}, {"draw640.gif", Drawing, 640, 480, 32, false},
    {"photo800.gif", Photo, 800, 600, 256, false}, {"draw800.gif", Drawing, 800, 600, 64, false},
    {"photo1k.gif", Photo, 1024, 768, 256, false}, {"draw1k.gif", Drawing, 1024, 768, 16, false},
    {"colour16.gif", Plasma, 640, 480, 16, false}, {"interlac.gif", Plasma, 640, 480, 256, true},
};

// The pictures the decode and store benchmarks read; the small ones show what a picture costs
// before its pixels do.
constexpr Sample BenchPictures[] = {
    {"bphoto.gif", Photo, 1600, 1200, 256, false},  {"bplasma.gif", Plasma, 1024, 768, 256, false},
    {"b320.gif", Photo, 320, 200, 256, false},      {"b640x16.gif", Photo, 640, 480, 16, false},
    {"bflat16.gif", Drawing, 1024, 768, 16, false}, {"b160.gif", Photo, 160, 100, 256, false},
    {"bframe.gif", Drawing, 48, 32, 16, false},     {"b1x1.gif", Drawing, 1, 1, 2, false},
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode stops Windows from expanding 0Ah bytes. An existing file is replaced, but a
  // missing folder is not created.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may fail only on closing, so that result counts too. The close comes first in
  // the test so that it also runs after a short write.
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> Encode(const Sample& s) {
  Picture p = s.Make(s.Width, s.Height, s.Colours);
  GifStream stream;
  stream.GlobalTable = p.Palette;
  GifImage image;
  image.Width = static_cast<uint16_t>(p.Width);
  image.Height = static_cast<uint16_t>(p.Height);
  image.Pixels = p.Pixels;
  image.Interlaced = s.Interlaced;
  image.Before = {CommentExtension("sample picture")};
  stream.Images.push_back(image);
  return EncodeGif(stream);
}

// 0 when every picture of the set is written, else 1 after naming the one that was not.
int WriteSet(std::span<const Sample> set, const std::string& folder) {
  for (const Sample& s : set) {
    std::string path = folder + "/" + s.Name;
    // Stops at the first failure; files written before it stay in the folder.
    if (!WriteFile(path, Encode(s))) {
      std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}   // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "samples") == 0) return WriteSet(Samples, argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "bench") == 0) return WriteSet(BenchPictures, argv[2]);
  std::fprintf(stderr, "usage: make_samples samples|bench FOLDER\n");
  return 2;
}
