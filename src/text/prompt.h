// The prompt overlay (text and graphics modes) and the picture information line.
#pragma once
#include <cstdint>

// The text of the prompt on the screen while it waits for its key; null when none is shown.
struct PromptStateRecord {
  const char* Shown = nullptr;
};
extern PromptStateRecord PromptState;
void ResetPromptState();

uint16_t Prompt(const char* text, int16_t column, int16_t row, uint8_t textColour, uint8_t background);
void ShowScreenInfo();
void ShowFileInfo(const char* path);
