// The LZW decoder of GIF image data: codes LSB first in sub-blocks, rows handed to a row sink.
#pragma once
#include <cstdint>

using RowSink = int16_t (*)(uint8_t* row, int16_t count);

// Exposed so tests can hand rows to a recording sink; the program leaves it at StoreRow.
struct LzwStateRecord {
  RowSink Sink = nullptr;   // null: StoreRow
};
extern LzwStateRecord LzwState;

void ResetLzw();
int16_t LzwDecode(int16_t rowLength, uint8_t* row);
void LzwReset(int16_t minimumCodeSize);
int16_t NextCode();
