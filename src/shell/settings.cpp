// The Settings of the run and the text screen saved at start.
#include "shell/settings.h"

SettingsRecord Settings;
SavedScreenRecord SavedScreen;

void ResetSettings() {
  Settings = SettingsRecord{};
  SavedScreen = SavedScreenRecord{};
}
