// The two 1024 x 768 screens the snapshot and --gif benchmarks write: a photograph-like picture in
// 256 colours and a flat drawing in 16.
#pragma once
#include "gif_encoder/pictures.h"

constexpr int BenchWidth = 1024, BenchHeight = 768;

struct BenchScreen {
  const char* Label;
  Picture (*Make)(int, int, int);
  int Colours;
};

inline Picture BenchPhoto(int w, int h, int c) { return PhotoPicture(w, h, c); }
inline Picture BenchDrawing(int w, int h, int c) { return DrawingPicture(w, h, c); }

inline const BenchScreen BenchScreens[] = {
    {"photograph-like", BenchPhoto, 256},
    {"flat drawing", BenchDrawing, 16},
};
