// Mode choice, centring, mode setting through the BIOS, and the text-screen services.
#pragma once
#include <cstdint>

#include "display/modes.h"

struct VideoStateRecord {
  uint16_t ModeNumber = Mode640x480x256;
  uint16_t ModeWidth = 0;
  uint16_t ModeHeight = 0;
  int16_t OffsetX = 0;
  int16_t OffsetY = 0;
};
extern VideoStateRecord VideoState;

void ResetVideoState();
// The mode for the picture of CurrentInfo by AutoMode, ModeOneLarger and its size.
uint16_t ChooseMode();
void SetModeForPicture();
void ComputeCentring();
void SetBiosMode(uint16_t mode);
// A text mode set as SetBiosMode sets it; when the BIOS kept the mode it had (it has no such
// mode), the program ends as SetBiosMode ends it for a mode without a BIOS number.
void SetTextModeChecked(uint16_t mode);
void SetTextMode3();
uint16_t CursorColumn();
uint16_t CursorRow();
void HideCursor();
uint16_t GetBiosMode();
// Blanks the first columns x rows cells of the text screen.
void ClearTextScreen(int16_t columns, int16_t rows);
void ClearTextScreen80x25();
void RestoreTextScreen(const uint16_t* cells, uint16_t column, uint16_t row);
void ScreenOff();
void ScreenOn();
