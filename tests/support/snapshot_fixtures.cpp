/*
 * Builds file contents in memory as byte strings: a PNG signature followed by length-prefixed
 * chunks, and rows of repeated letters. Nothing here touches the disk.
 */
#include "support/snapshot_fixtures.h"

#include <cstdint>

#include "host/options/outputs.h"

static std::string PngChunk(const char* type, const std::string& data) {
  const uint32_t length = uint32_t(data.size());
  // Big-endian, counting the data alone: the six bytes of "pixels" give 0, 0, 0, 6.
  std::string chunk = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
  return chunk + type + data + std::string(4, '\0');
}

std::string PngWithText(std::string_view text, bool afterImage) {
  const std::string mark = text.empty() ? "" : PngChunk("tEXt", std::string(text));
  const std::string image = PngChunk("IDAT", "pixels");
  return std::string("\x89PNG\r\n\x1a\n") + PngChunk("IHDR", std::string(13, '\0')) +
         (afterImage ? image + mark : mark + image) + PngChunk("IEND", "");
}

std::string OldSnapshotPng() { return PngWithText(SnapshotMark); }

std::string TextScreen(size_t columns, size_t rows) {
  std::string screen;
  // The letters wrap, so row 26 is A again.
  for (size_t row = 0; row < rows; ++row) screen += std::string(columns, char('A' + row % 26)) + "\n";
  return screen;
}
