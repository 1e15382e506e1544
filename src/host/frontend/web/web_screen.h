// What the screen says, for the page's live status, its legend and its taps: in a text mode each
// cell's character and colours, read back from the image the monitor shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/screen.h"

struct TextCells {
  int Columns = 0, Rows = 0;
  std::string Characters;         // Columns * Rows, row by row (code 0 as a space)
  std::vector<uint8_t> Colours;   // per cell: background in the high nibble, foreground in the low
};

// The text screen's cells from the screen's colour indexes (a text mode's index is the
// attribute's colour): each cell's most common index is its background, the next its
// foreground (the background again for a cell of one colour). False in a graphics mode.
bool ReadTextCells(TextCells& cells);
// The same from a given screen and its text rows, for a caller that has them.
void CellsOf(const IndexedScreen& screen, const std::vector<std::string>& rows, TextCells& cells);
