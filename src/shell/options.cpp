// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "shell/options.h"
OptionScannerRecord OptionScanner;
void ResetOptionScanner() { OptionScanner = OptionScannerRecord{}; }
int16_t GetOption(int16_t, char**, const char*) { return -1; }
void ApplyOption(int16_t, const char*) {}
