// Deterministic pictures for fixtures, samples and benchmarks: pixels (one index per pixel,
// top row first) and a palette to go with them.
#pragma once
#include <cstdint>
#include <vector>

struct Picture {
  int Width = 0;
  int Height = 0;
  int Colours = 0;
  std::vector<uint8_t> Pixels;
  std::vector<uint8_t> Palette;   // red, green, blue triples, Colours entries
};

// Photograph-like: soft overlapping light fields, error-diffused into the palette (many codes).
Picture PhotoPicture(int width, int height, int colours);
// Plasma: smooth waves through a cyclic palette, ordered dither.
Picture PlasmaPicture(int width, int height, int colours);
// Drawn: flat background, bands, rectangles and discs in a few colours.
Picture DrawingPicture(int width, int height, int colours);
// Noise: every pixel drawn from a seeded generator (about one pixel per code).
Picture NoisePicture(int width, int height, int colours, uint32_t seed);
