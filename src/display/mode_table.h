// The graphics modes of the card: filled once from the chipset code, looked up and stepped.
#pragma once
#include <cstdint>
#include "base/results.h"

struct ModeEntry {
  uint16_t Mode = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t Colours = 0;
};

struct ModeTableRecord {
  uint16_t Count = 0;
  uint16_t LargestMode = 0;
  ModeEntry Entries[6] = {};
};
extern ModeTableRecord ModeTable;

void ResetModeTable();
// Detects the chipset, records its code and fills the mode table for it: what start-up and every
// part that shows a picture need first. False when no SuperVGA chipset answered (the table then
// holds no modes).
bool SetUpDisplay();
void FillModeTable(int16_t code);
[[nodiscard]] LookupResult FindMode(uint16_t mode, ModeEntry& destination);
int16_t StepMode(uint16_t mode, int16_t direction);
