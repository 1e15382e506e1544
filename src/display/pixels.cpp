// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "display/pixels.h"
void PutPixel(int16_t, int16_t, uint8_t) {}
uint8_t GetPixel(int16_t, int16_t) { return 0; }
void WriteRow(int16_t, int16_t, const uint8_t*) {}
void ReadRow(int16_t, int16_t, uint8_t*) {}
void WriteBankedRow(int16_t, int16_t, const uint8_t*) {}
void ReadBankedRow(int16_t, int16_t, uint8_t*) {}
void WritePlanarRow(int16_t, int16_t, const uint8_t*) {}
void ReadPlanarRow(int16_t, uint8_t*) {}
void SelectReadPlane(uint8_t) {}
