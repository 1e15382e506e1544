// Screen images as PNG files (8-bit RGB) through libpng: written for snapshots, read back by tests.
#pragma once
#include <string>
#include "pc/screen.h"

constexpr int PngOk = 0;
constexpr int PngFailed = -1;

// Writes the image to path; PngFailed when the file cannot be written or the image is empty.
int WritePng(const std::string& path, const ScreenImage& image);
// Reads an 8-bit RGB PNG such as WritePng makes; PngFailed (and an empty image) otherwise.
int ReadPng(const std::string& path, ScreenImage& image);
