// The prompt overlay (text and graphics modes) and the picture information line.
#pragma once
#include <cstdint>

uint16_t Prompt(const char* text, int16_t column, int16_t row, uint8_t textColour, uint8_t background);
void ShowScreenInfo();
void ShowFileInfo(const char* path);
