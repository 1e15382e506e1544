// One-call GIF fixtures for tests: a picture's pixels and a few options in, file bytes out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gif_encoder/gif_encoder.h"
#include "gif_encoder/pictures.h"

struct GifOptions {
  bool Version89a = true;
  bool Interlaced = false;   // rows written in the four-pass order, interlace bit set
  bool GlobalTable = true;   // false: no global table (the reader keeps the old palette)
  bool LocalTable = false;   // add a local table of other colours (read past by the reader)
  int MinCodeSize = 0;       // 0: the smallest that holds every pixel value, at least 2
  int SubBlockSize = 255;
  bool Extensions = false;   // comment, plain text, application, graphic control first
  bool StrayBytes = false;   // bytes that are no block introducer before the image
  int ExtraImages = 0;       // further images (their own pixels) after the first
  uint8_t Background = 0;
  uint16_t ScreenWidth = 0;    // 0: the picture's width
  uint16_t ScreenHeight = 0;   // 0: the picture's height
};

// A GIF of one picture w x h (pixels top row first) with a palette of `colours` entries.
std::vector<uint8_t> MakeGif(int w, int h, const std::vector<uint8_t>& pixels, int colours, GifOptions options = {});
// The same with the colours given (red, green, blue triples).
std::vector<uint8_t> MakeGif(int w, int h, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette,
                             GifOptions options = {});
std::vector<uint8_t> MakeGif(const Picture& picture, GifOptions options = {});

// The header, a screen descriptor without global table and the trailer: a GIF with no image.
std::vector<uint8_t> MakeEmptyGif(int w, int h);
