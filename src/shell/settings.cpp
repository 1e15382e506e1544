// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "shell/settings.h"
SettingsRecord Settings;
SavedScreenRecord SavedScreen;
void ResetSettings() { Settings = SettingsRecord{}; SavedScreen = SavedScreenRecord{}; }
