// The row sink: decoded rows to the screen or into the EMS or XMS store, and their placement
// (interlace, 5:6 stretch). The line store it fills is in store/line_store.h, included here.
#pragma once
#include <cstdint>
#include "base/results.h"
#include "store/line_store.h"

// A key check the row sink runs before every 16th row when a key is waiting: its stop is the row
// sink's stop. Set by the command loop (InstallKeyChecks).
using RowKeyCheck = KeyResult (*)();
struct RowKeyChecksRecord {
  RowKeyCheck ToScreen = nullptr;   // while the rows go to the screen
  RowKeyCheck ToStore = nullptr;    // while they go into the store
};
extern RowKeyChecksRecord RowKeyChecks;
void ResetRowKeyChecks();

[[nodiscard]] RowResult StoreRow(uint8_t* row, int16_t count);
// Draws decoding index `index` of the picture on its screen line or lines.
void PlaceRow(int16_t count, int16_t index, const uint8_t* row);
// The screen line of picture row p with the 5:6 stretch: every fifth row is drawn twice.
inline int32_t StretchedRow(int32_t p) { return p + p / 5; }
