// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "display/chipset.h"
ChipsetStateRecord ChipsetState;
void ResetChipsetState() { ChipsetState = ChipsetStateRecord{}; }
int16_t DetectChipset() { return 0; }
void SelectBank(int16_t) {}
int16_t ComputeChipsetCode() { return 0; }
