// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "display/mode_set.h"
VideoStateRecord VideoState;
void ResetVideoState() { VideoState = VideoStateRecord{}; }
uint16_t ChooseMode() { return VideoState.ModeNumber; }
int16_t SetModeForPicture() { return 0; }
int16_t ComputeCentring() { return 0; }
int16_t SetBiosMode(uint16_t) { return 0; }
void SetTextMode3() {}
uint16_t CursorColumn() { return 0; }
uint16_t CursorRow() { return 0; }
void SetCursor(uint16_t, uint16_t) {}
void HideCursor() {}
void ShowCursor() {}
uint16_t GetBiosMode() { return 3; }
void ClearTextScreen() {}
void ClearTextScreen80x25() {}
void RestoreTextScreen(const uint16_t*, uint16_t, uint16_t) {}
void ScreenOff() {}
void ScreenOn() {}
