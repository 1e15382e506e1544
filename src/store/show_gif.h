// A GIF file shown: read and decoded into a row sink, with the screen or the store set up for
// its picture first.
#pragma once
#include <cstdint>
#include "base/results.h"
#include "gif/reader.h"

// Numbers the decode about to begin as the picture of the store or, with StoreActive 0, of the
// screen, which then shows it drawn as Stretch says; the file the reader opened last is its file.
void BeginPicture();
// Reads the file and decodes its picture from row 0 on into sink; when the rows go to the screen
// the picture's mode and palette are set first.
[[nodiscard]] GifResult ShowGif(const char* name, RowSink sink);
