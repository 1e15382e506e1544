// Writes the seed corpora of the fuzz targets with the project's encoder: the sample pictures'
// kinds at small sizes, every stream layout the decoder tests use, and broken or extreme streams.
// The whole-program seeds are the same files behind the two bytes that choose a run.
#include <cstdio>
#include <string>
#include <vector>

#include "gif_encoder/gif_encoder.h"
#include "gif_encoder/pictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Name becomes the file name in both output folders, so it must be unique: a second seed of the
// same name would overwrite the first.
struct Seed {
  std::string Name;
  Bytes Gif;
};

GifStream StreamOf(const Picture& p, bool interlaced = false) {
  return OneImageStream(p.Width, p.Height, p.Pixels, p.Palette, interlaced);
}

// The change runs after the stream is built and before it is encoded, so it can make the file
// contradict its own pixels. It is a plain function pointer: the lambdas below cannot capture and
// work only on the stream they are given.
Bytes Encode(const Picture& p, void (*change)(GifStream&) = nullptr, bool interlaced = false) {
  GifStream s = StreamOf(p, interlaced);
  if (change) change(s);
  return EncodeGif(s);
}

// The order counts, because main pairs seeds with Runs by index: a seed put in the middle gives
// each later one another run. Keep at least as many seeds as Runs has pairs, or the last pairs are
// left out.
std::vector<Seed> Seeds() {
  const Picture photo = PhotoPicture(64, 40, 256), drawing = DrawingPicture(80, 50, 16);
  const Picture plasma = PlasmaPicture(48, 30, 32), noise = NoisePicture(33, 17, 4, 7);
  std::vector<Seed> seeds = {
      {"photo", Encode(photo)},
      {"drawing", Encode(drawing)},
      {"plasma", Encode(plasma)},
      {"noise", Encode(noise)},
      {"interlaced", Encode(PlasmaPicture(40, 27, 256), nullptr, true)},
      {"mode-sized", Encode(DrawingPicture(320, 200, 2))},
      {"wide", Encode(DrawingPicture(2048, 2, 4))},
      {"87a", Encode(photo, [](GifStream& s) { s.Version89a = false; })},
      {"no-global-table", Encode(plasma,
                                 [](GifStream& s) {
                                   // Copy first, then clear: the other way round the local table
                                   // would be empty too, and the image would have no colours.
                                   s.Images[0].LocalTable = s.GlobalTable;
                                   s.GlobalTable.clear();
                                 })},
      {"local-table", Encode(drawing, [](GifStream& s) { s.Images[0].LocalTable = RampPalette(16); })},
      {"extensions", Encode(noise,
                            [](GifStream& s) {
                              // Blocks the reader has to step over, sub-block by sub-block, before
                              // it meets the image.
                              s.Images[0].Before = {CommentExtension("seed"), PlainTextExtension("text"),
                                                    ApplicationExtension("NETSCAPE2.0", {1, 0, 0}),
                                                    GraphicControlExtension(5, 1)};
                            })},
      {"stray-bytes", Encode(noise,
                             [](GifStream& s) {
                               // None of these is 0x21, 0x2C or 0x3B, the bytes the block walk in
                               // decoder_check.cpp acts on, so it passes them one at a time. A
                               // 0x3B here would end the walk before the image.
                               s.Images[0].StrayBefore = {0x00, 0x3A, 0xFF};
                             })},
      {"sub-blocks-1", Encode(noise, [](GifStream& s) { s.Images[0].SubBlockSize = 1; })},
      {"sub-blocks-7", Encode(photo, [](GifStream& s) { s.Images[0].SubBlockSize = 7; })},
      {"never-clear",
       Encode(NoisePicture(160, 120, 4, 3), [](GifStream& s) { s.Images[0].ClearMode = GifClearMode::NeverClear; })},
      {"repeated-clears", Encode(drawing,
                                 [](GifStream& s) {
                                   // Clears in a row and clears in mid-stream: each puts the code
                                   // width and the next free entry back to their start.
                                   s.Images[0].LeadingClears = 3;
                                   s.Images[0].ClearEvery = 37;
                                 })},
      {"no-leading-clear", Encode(noise, [](GifStream& s) { s.Images[0].LeadingClears = 0; })},
      {"code-size-8", Encode(drawing, [](GifStream& s) { s.Images[0].MinCodeSize = 8; })},
      {"several-images", Encode(noise, [](GifStream& s) { s.Images.push_back(s.Images[0]); })},
      {"no-end-code", Encode(noise, [](GifStream& s) { s.Images[0].EndCode = false; })},
      {"cut-data", Encode(photo, [](GifStream& s) { s.Images[0].TruncateData = 300; })},
      {"no-terminator", Encode(noise,
                               [](GifStream& s) {
                                 // The trailer goes as well: left in, its 0x3B would stand where a
                                 // sub-block length is expected and be read as 59. Without both,
                                 // the data end with the file.
                                 s.Images[0].Terminator = false;
                                 s.Trailer = false;
                               })},
      {"code-size-1", Encode(noise, [](GifStream& s) { s.Images[0].CodeSizeByte = 1; })},
      {"code-size-10", Encode(noise, [](GifStream& s) { s.Images[0].CodeSizeByte = 10; })},
      {"screen-65535", Encode(noise, [](GifStream& s) { s.ScreenWidth = s.ScreenHeight = 65535; })},
      {"screen-2048x65535", Encode(noise,
                                   [](GifStream& s) {
                                     // Only the screen fields grow, the image stays small: the
                                     // header claims 2048 x 65535 = 134,215,680 pixels. The
                                     // decoder check takes its row length from this width.
                                     s.ScreenWidth = 2048;
                                     s.ScreenHeight = 65535;
                                   })},
      {"screen-width-0", Encode(noise, [](GifStream& s) { s.ScreenWidth = 0; })},
      {"screen-width-2049", Encode(noise, [](GifStream& s) { s.ScreenWidth = 2049; })},
      {"trailer-only", GifBytes().Text("GIF89a").U16(4).U16(4).U8(0).U8(0).U8(0).U8(0x3B).Take()},
  };
  return seeds;
}

// The two bytes that choose a run (see fuzz/viewer_check.h): each card, store, mode option,
// ending and key script comes up in at least one seed.
const uint8_t Runs[][2] = {
    {0x00, 0x00}, {0x01, 0x01}, {0x02, 0x02}, {0x03, 0x03}, {0x24, 0x04}, {0x45, 0x05},
    {0x66, 0x06}, {0x8D, 0x07}, {0xB1, 0x08}, {0xC9, 0x09}, {0xEA, 0x0A}, {0x1B, 0x0B},
    {0x3C, 0x0C}, {0x5D, 0x0D}, {0x7E, 0x0E}, {0x9F, 0x0F}, {0x14, 0x31}, {0x19, 0x52},
};

// Replaces an existing file, but does not make a missing folder.
bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close comes first in the test so that it happens after a short write too. Its result
  // counts because buffered bytes may reach the disk, and fail, only here.
  return std::fclose(file) == 0 && ok;
}

}   // namespace

// Both folders must exist. The first failed write ends the run with 1 and leaves the files already
// written; a wrong argument count gives 2.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds DECODER-FOLDER VIEWER-FOLDER\n");
    return 2;
  }
  const std::vector<Seed> seeds = Seeds();
  const size_t runs = sizeof Runs / sizeof Runs[0];
  for (size_t i = 0; i < seeds.size(); ++i) {
    const Seed& seed = seeds[i];
    // CheckViewerInput takes these two bytes off again, so both targets see the same picture. Seed
    // 17, code-size-8, gets 0x19 0x52: the ati card, -vt, and two Spaces, the first at status
    // check 5. Seed 18 starts again at pair 0, as 18 % 18 = 0.
    Bytes run = {Runs[i % runs][0], Runs[i % runs][1]};
    run.insert(run.end(), seed.Gif.begin(), seed.Gif.end());
    if (!WriteFile(std::string(argv[1]) + "/" + seed.Name + ".gif", seed.Gif) ||
        !WriteFile(std::string(argv[2]) + "/" + seed.Name, run)) {
      std::fprintf(stderr, "make_seeds: cannot write the seed %s\n", seed.Name.c_str());
      return 1;
    }
  }
  return 0;
}
