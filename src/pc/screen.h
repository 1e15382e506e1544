// What the monitor shows: the card's state turned into an image at the mode's own resolution.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScreenImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;   // Width * Height * 3
};

void RenderScreen(ScreenImage& image);
// In a text mode: one string per text row, the characters as they are (code 0 as a space). False
// in a graphics mode.
bool RenderText(std::vector<std::string>& rows);
uint8_t CurrentBiosMode();
