// Screen images as PNG files (8-bit RGB), written through libpng.
#pragma once
#include <string>
#include "pc/screen.h"

constexpr int PngOk = 0;
constexpr int PngFailed = -1;

// Writes the image to path; PngFailed when the file cannot be written or the image is empty.
int WritePng(const std::string& path, const ScreenImage& image);
