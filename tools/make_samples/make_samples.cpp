// Writes the bundled sample pictures and the benchmark's large pictures into one folder.
#include <cstdio>
#include <string>
#include <vector>

#include "gif_encoder/gif_encoder.h"
#include "gif_encoder/pictures.h"

namespace {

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

constexpr Sample Samples[] = {
    {"photo320.gif", Photo, 320, 200, 256, false},
    {"draw320.gif", Drawing, 320, 200, 16, false},
    {"photo640.gif", Photo, 640, 480, 256, false},
    {"draw640.gif", Drawing, 640, 480, 32, false},
    {"photo800.gif", Photo, 800, 600, 256, false},
    {"draw800.gif", Drawing, 800, 600, 64, false},
    {"photo1k.gif", Photo, 1024, 768, 256, false},
    {"draw1k.gif", Drawing, 1024, 768, 16, false},
    {"colour16.gif", Plasma, 640, 480, 16, false},
    {"interlac.gif", Plasma, 640, 480, 256, true},
    // The pictures the decode benchmark reads.
    {"bphoto.gif", Photo, 1600, 1200, 256, false},
    {"bplasma.gif", Plasma, 1024, 768, 256, false},
    {"b320.gif", Photo, 320, 200, 256, false},
    {"b640x16.gif", Photo, 640, 480, 16, false},
    {"bflat16.gif", Drawing, 1024, 768, 16, false},
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples FOLDER\n");
    return 2;
  }
  for (const Sample& s : Samples) {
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
    std::string path = std::string(argv[1]) + "/" + s.Name;
    if (!WriteFile(path, EncodeGif(stream))) {
      std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
