// Settings: the options and toggles of the run. SavedScreen: the text screen found at start.
#pragma once
#include <cstdint>

struct SettingsRecord {
  uint16_t SlideShow = 0;
  uint16_t StoreKind = 2;   // 1 EMS, 2 XMS
  uint16_t DarkestBackground = 0;
  int16_t BackgroundIndex = 0;
  uint16_t BackgroundGiven = 0;
  uint16_t Stretch = 0;
  uint16_t AutoMode = 1;
  uint16_t ModeOneLarger = 0;
  uint16_t QuitAtEndRestore = 0;
  uint16_t QuitAtEndKeep = 0;
  int32_t DelayMs = 0;
};
extern SettingsRecord Settings;

constexpr uint16_t StoreEms = 1;
constexpr uint16_t StoreXms = 2;

struct SavedScreenRecord {
  uint16_t Cells[2000] = {};   // character byte, then attribute byte, in screen order
  uint16_t CursorColumn = 0;
  uint16_t CursorRow = 0;
};
extern SavedScreenRecord SavedScreen;

void ResetSettings();
