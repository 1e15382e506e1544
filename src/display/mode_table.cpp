// The mode table: the three standard VGA modes and, for the two chipsets with mode numbers, their
// three 256-colour SuperVGA modes; looked up and stepped in table order.
#include "display/mode_table.h"

#include "base/results.h"
#include "display/chipset.h"
#include "display/modes.h"

ModeTableRecord ModeTable;

void ResetModeTable() { ModeTable = ModeTableRecord{}; }

bool SetUpDisplay() {
  const bool found = DetectChipset();
  ChipsetState.Code = ComputeChipsetCode();
  FillModeTable(ChipsetState.Code);
  return found;
}

void FillModeTable(int16_t code) {
  ModeTable.Entries[0] = {Mode640x350x16, 640, 350, 16};
  ModeTable.Entries[1] = {Mode640x480x16, 640, 480, 16};
  ModeTable.Entries[2] = {Mode320x200x256, 320, 200, 256};
  ModeTable.Count = 0;
  ModeTable.LargestMode = 0;
  if (code == CodeEt4000) {
    ModeTable.Entries[3] = {Mode640x480x256, 640, 480, 256};
    ModeTable.Entries[4] = {Mode800x600x256, 800, 600, 256};
    ModeTable.Entries[5] = {Mode1024x768x256, 1024, 768, 256};
  } else if (code == CodeAti) {
    ModeTable.Entries[3] = {Mode640x400x256, 640, 400, 256};
    ModeTable.Entries[4] = {Mode640x480x256, 640, 480, 256};
    ModeTable.Entries[5] = {Mode800x600x256, 800, 600, 256};
  } else {
    return;   // no SuperVGA modes: the table stays empty
  }
  ModeTable.Count = 6;
  ModeTable.LargestMode = ModeTable.Entries[5].Mode;
}

// Index of the first entry with this mode, or -1.
static int16_t IndexOf(uint16_t mode) {
  for (int16_t i = 0; i < int16_t(ModeTable.Count); ++i)
    if (ModeTable.Entries[i].Mode == mode) return i;
  return -1;
}

LookupResult FindMode(uint16_t mode, ModeEntry& destination) {
  int16_t index = IndexOf(mode);
  if (index < 0) return LookupResult::NoEntry;   // the destination keeps what it held
  destination = ModeTable.Entries[index];
  return LookupResult::Found;
}

int16_t StepMode(uint16_t mode, int16_t direction) {
  int16_t index = IndexOf(mode);
  if (index < 0 || direction == 0) return -1;
  int16_t next = int16_t(direction > 0 ? index + 1 : index - 1);
  if (next < 0 || next >= int16_t(ModeTable.Count)) return -1;
  return int16_t(ModeTable.Entries[next].Mode);
}
