// SuperVGA chipset detection, the chipset code and bank selection.
#pragma once
#include <cstdint>

using BankRoutine = void (*)(int16_t bank);

struct ChipsetStateRecord {
  uint16_t Detected = 0;
  uint16_t Found = 0;
  uint16_t LargeMemory = 0;
  uint16_t IsCirrus = 0;
  uint16_t IsVideo7 = 0;
  uint16_t IsTseng = 0;
  uint16_t IsEt4000 = 0;
  uint16_t IsParadise = 0;
  uint16_t IsChipsTech = 0;
  uint16_t IsTrident = 0;
  uint16_t IsAti = 0;
  uint16_t IsEverex = 0;
  uint16_t IsAheadA = 0;
  uint16_t IsAheadB = 0;
  uint16_t IsOak = 0;
  BankRoutine BankSelect = nullptr;
  int16_t CurrentBank = 0;
  int16_t Code = 0;
};
extern ChipsetStateRecord ChipsetState;

void ResetChipsetState();
// Runs the probes once (later calls give the cached answer): true when a SuperVGA chipset
// answered, its flags then set in ChipsetState.
bool DetectChipset();
void SelectBank(int16_t bank);
int16_t ComputeChipsetCode();

// The chipset codes the mode table and the BIOS mode numbers are chosen by: only the two chipsets
// whose BIOS has SuperVGA mode numbers the program knows have modes.
constexpr int16_t CodeEt4000 = 1;
constexpr int16_t CodeAti = 6;
// The code of a card whose only flag is IsCirrus; like every code but those two it has no modes.
constexpr int16_t CodeCirrus = 11;
constexpr int16_t CodeNone = -1;   // no SuperVGA chipset
