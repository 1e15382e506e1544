// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "display/palette.h"
PaletteStateRecord PaletteState;
void ResetPaletteState() { PaletteState = PaletteStateRecord{}; }
void PreparePalette() {}
void PrepareDac() {}
void ChooseBackground(int16_t) {}
void PrepareEga() {}
int16_t LoadPalette() { return 0; }
void SetDacBlock(const uint8_t*, uint16_t, uint16_t) {}
void SetEgaRegisters() {}
