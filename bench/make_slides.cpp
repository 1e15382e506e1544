// Writes the 50 pictures of the whole-process benchmark's slide show into a folder: photograph-
// like, drawn and plasma pictures in turn, at sizes of each graphics mode the viewer chooses, a
// little smaller each round so that no two files are alike.
#include <cstdio>
#include <string>
#include <vector>

#include "gif_encoder/gif_encoder.h"
#include "gif_encoder/pictures.h"

namespace {

struct Kind {
  Picture (*Make)(int, int, int);
  int Colours;
};

Picture Photo(int w, int h, int c) { return PhotoPicture(w, h, c); }
Picture Plasma(int w, int h, int c) { return PlasmaPicture(w, h, c); }
Picture Drawing(int w, int h, int c) { return DrawingPicture(w, h, c); }

constexpr Kind Kinds[] = {{Photo, 256}, {Drawing, 16}, {Plasma, 256}};
constexpr int Sizes[][2] = {{1024, 768}, {800, 600}, {640, 480}, {320, 200}};
constexpr int Count = 50;

std::vector<uint8_t> Encode(const Picture& p) {
  return EncodeGif(OneImageStream(p.Width, p.Height, p.Pixels, p.Palette));
}

}   // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_slides FOLDER\n");
    return 2;
  }
  for (int i = 0; i < Count; ++i) {
    const Kind& kind = Kinds[i % 3];
    const int* size = Sizes[(i / 3) % 4];
    const int shrink = (i / 12) * 8;
    Picture picture = kind.Make(size[0] - shrink, size[1] - shrink, kind.Colours);
    char name[32];
    std::snprintf(name, sizeof name, "/slide%02d.gif", i + 1);
    const std::string path = argv[1] + std::string(name);
    const std::vector<uint8_t> bytes = Encode(picture);
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "make_slides: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
