// The palette: GIF colours made into DAC entries or EGA palette register codes, the background
// colour chosen as entry 0, loaded through the BIOS; the darkest and brightest entries found.
#pragma once
#include <cstdint>

struct PaletteStateRecord {
  uint8_t EgaRegisters[17] = {};
  int16_t DacCount = 0;
  uint8_t Dac[256][3] = {};
  int16_t Darkest = 0;
  int16_t Brightest = 0;
};
extern PaletteStateRecord PaletteState;

void ResetPaletteState();
void PreparePalette();
void PrepareDac();
void ChooseBackground(int16_t background);
void PrepareEga();
int16_t LoadPalette();
void SetDacBlock(const uint8_t* block, uint16_t first, uint16_t count);
void SetEgaRegisters();
