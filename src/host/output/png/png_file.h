// Screen images as PNG files through libpng: snapshots are written indexed, with the screen's
// palette; the RGB form is written too (tests and the benchmark compare the two) and either is
// read back as RGB by tests.
#pragma once
#include <cstdio>
#include <string>
#include "pc/screen.h"

enum class PngResult { Ok, Failed };

// Writes the image as 8-bit RGB at libpng's default settings; PngResult::Failed when the file cannot be
// written or the image is empty.
PngResult WritePng(const std::string& path, const ScreenImage& image);
// Writes the screen as an indexed PNG whose palette is the screen's colours (4 bits a pixel for
// 16 colours or fewer), compressed for speed: no filtering, run-length matching only. A reader
// gets the same RGB pixels as from the RGB form. PngResult::Failed as above, and for an index outside
// the palette.
PngResult WritePng(const std::string& path, const IndexedScreen& screen);
PngResult WritePng(const std::string& path, const IndexedView& view);
// The same into a file open for writing, which stays open.
PngResult WritePng(std::FILE* file, const IndexedView& view);
PngResult WritePng(std::FILE* file, const IndexedScreen& screen);
PngResult WritePng(std::FILE* file, const ScreenImage& image);
// Why PNG files cannot be written or read at all, when errno cannot say it: libpng could not be
// loaded (the loader's words, such as a shortage of file descriptors). Empty once it is loaded.
std::string PngLoadFailure();
// Reads an 8-bit RGB PNG or an indexed one such as WritePng makes, as RGB; PngResult::Failed (and an
// empty image) otherwise.
PngResult ReadPng(const std::string& path, ScreenImage& image);
