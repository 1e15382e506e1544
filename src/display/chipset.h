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

// The code of a card whose only flag is IsCirrus; like every code but 1 and 6 it has no modes.
constexpr int16_t CodeCirrus = 11;
