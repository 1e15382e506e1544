// The option scanner: letters opened by the DOS switch character, driven by an option string.
#pragma once
#include <cstdint>

constexpr const char* OptionString = "d:D:v:V:b:B:m:M:kKw:W:rReE";

struct OptionScannerRecord {
  int16_t OptionIndex = 1;
  const char* Position = nullptr;         // next character inside the current option argument
  const char* OptionArgument = nullptr;   // argument of the letter just returned
  int16_t SwitchCharacter = -1;           // -1: not yet obtained
};
extern OptionScannerRecord OptionScanner;

void ResetOptionScanner();
constexpr int16_t OptionsEnd = -1;   // GetOption: no option letter is left
constexpr int16_t OptionBad = '?';   // GetOption: an unknown letter or a missing argument

// The next option letter, OptionBad for an error, or OptionsEnd at the end of the options.
int16_t GetOption(int16_t argc, char** argv, const char* options);
// Applies one letter and its argument to Settings, FileList and VideoState.
void ApplyOption(int16_t letter, const char* argument);
