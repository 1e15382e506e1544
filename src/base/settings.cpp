// The Settings of the run and the text screen saved at start.
#include "base/settings.h"

SettingsRecord Settings;
SavedScreenRecord SavedScreen;

void ResetSettings() {
  Settings = SettingsRecord{};
  SavedScreen = SavedScreenRecord{};
}
