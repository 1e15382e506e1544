// Text cells read back from the screen's colour indexes.
#include "host/frontend/web/web_screen.h"

#include <array>

// The background and foreground of the cell at (column, row) of a screen of cellHeight-line cells.
static uint8_t CellColours(const IndexedScreen& screen, int column, int row, int cellHeight) {
  std::array<int, 16> count{};
  for (int line = 0; line < cellHeight; ++line) {
    const uint8_t* pixel = &screen.Pixels[size_t(row * cellHeight + line) * screen.Width + column * 8];
    for (int x = 0; x < 8; ++x) ++count[pixel[x] & 0x0F];
  }
  int back = 0, fore = -1;
  // Only a strictly larger count replaces the choice, so on a tie the lower index is the
  // background.
  for (int i = 1; i < 16; ++i)
    if (count[i] > count[back]) back = i;
  for (int i = 0; i < 16; ++i)
    if (i != back && count[i] > 0 && (fore < 0 || count[i] > count[fore])) fore = i;
  // In a cell of 8 x 16 pixels, 100 of index 1 and 28 of index 7 give 0x17.
  return uint8_t(back << 4 | (fore < 0 ? back : fore));
}

void CellsOf(const IndexedScreen& screen, const std::vector<std::string>& rows, TextCells& cells) {
  cells.Rows = int(rows.size());
  cells.Columns = rows.empty() ? 0 : int(rows[0].size());
  cells.Characters.clear();
  cells.Colours.clear();
  // Rows that don't divide the height evenly, or columns wider than the screen at 8 pixels each,
  // leave Characters and Colours empty, though Rows and Columns are already set. With 400 lines
  // and 25 rows a cell is 16 lines high.
  if (cells.Rows == 0 || screen.Height % cells.Rows != 0 || screen.Width < cells.Columns * 8) return;
  const int cellHeight = screen.Height / cells.Rows;
  for (int row = 0; row < cells.Rows; ++row) {
    cells.Characters += rows[size_t(row)];
    for (int column = 0; column < cells.Columns; ++column)
      cells.Colours.push_back(CellColours(screen, column, row, cellHeight));
  }
}

bool ReadTextCells(TextCells& cells) {
  std::vector<std::string> rows;
  // Asked first, so without text rows nothing is rendered and cells keeps what it had.
  if (!RenderText(rows)) return false;
  IndexedScreen screen;
  RenderIndexed(screen);
  CellsOf(screen, rows, cells);
  return true;
}
