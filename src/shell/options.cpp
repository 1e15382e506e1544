// The option scanner over the argument vector and the effect of each option letter.
#include "shell/options.h"

#include <cstring>

#include "base/settings.h"
#include "display/mode_set.h"
#include "display/modes.h"
#include "files/file_list.h"
#include "pc/dos.h"

OptionScannerRecord OptionScanner;

void ResetOptionScanner() { OptionScanner = OptionScannerRecord{}; }

static int16_t EndOfOptions() {
  OptionScanner.Position = nullptr;
  OptionScanner.OptionArgument = nullptr;
  return OptionsEnd;
}

static int16_t OptionError() {
  OptionScanner.OptionArgument = nullptr;
  return OptionBad;
}

// Takes the next argument as a group of letters; false when the options end here.
static bool StartArgument(int16_t argc, char** argv) {
  const char* argument = OptionScanner.OptionIndex < argc ? argv[OptionScanner.OptionIndex] : nullptr;
  if (!argument || argument[0] != char(OptionScanner.SwitchCharacter)) return false;
  if (argument[1] == char(OptionScanner.SwitchCharacter)) {
    ++OptionScanner.OptionIndex;   // a doubled switch character is consumed and ends the options
    return false;
  }
  OptionScanner.Position = argument + 1;
  return true;
}

// The letter just read takes an argument: the rest of this one or the next whole argument.
static int16_t TakeArgument(int16_t argc, char** argv, char letter) {
  ++OptionScanner.OptionIndex;
  const char* argument = OptionScanner.Position;
  OptionScanner.Position = nullptr;
  if (*argument == 0) {
    if (OptionScanner.OptionIndex >= argc) return OptionError();
    argument = argv[OptionScanner.OptionIndex++];
  }
  OptionScanner.OptionArgument = argument;
  return uint8_t(letter);
}

int16_t GetOption(int16_t argc, char** argv, const char* options) {
  if (OptionScanner.SwitchCharacter < 0) OptionScanner.SwitchCharacter = DosSwitchChar();
  if (OptionScanner.OptionIndex >= argc) return EndOfOptions();
  if (!OptionScanner.Position && !StartArgument(argc, argv)) return EndOfOptions();
  char letter = *OptionScanner.Position++;
  if (letter == 0) {   // the switch character alone
    ++OptionScanner.OptionIndex;
    return EndOfOptions();
  }
  const char* entry = letter == ':' ? nullptr : std::strchr(options, letter);
  if (!entry) {
    // An unknown last letter still ends its argument, so scanning goes on with the next one
    // instead of taking the rest of the command line as file names.
    if (*OptionScanner.Position == 0) {
      ++OptionScanner.OptionIndex;
      OptionScanner.Position = nullptr;
    }
    return OptionError();
  }
  if (entry[1] == ':') return TakeArgument(argc, argv, letter);
  if (*OptionScanner.Position == 0) {
    ++OptionScanner.OptionIndex;
    OptionScanner.Position = nullptr;
  }
  OptionScanner.OptionArgument = nullptr;
  return uint8_t(letter);
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal digits as a 32-bit value, wrapping as 32-bit arithmetic does.
static int32_t LeadingNumber(const char* text) {
  uint32_t value = 0;
  while (IsDigit(*text)) value = value * 10u + uint32_t(*text++ - '0');
  return int32_t(value);
}

static void ApplyMode(const char* argument) {
  Settings.AutoMode = 0;
  if (argument[0] == ':') ++argument;   // only this option skips a ":"
  // clang-format off
  switch (argument[0]) {
    case '1': Settings.ModeOneLarger = 1; break;
    case 'G': case 'g': VideoState.ModeNumber = Mode640x350x16; break;
    case 'M': case 'm': VideoState.ModeNumber = Mode640x480x16; break;
    case 'L': case 'l': VideoState.ModeNumber = Mode320x200x256; break;
    case 'R': case 'r': VideoState.ModeNumber = Mode640x400x256; break;
    case 'S': case 's': VideoState.ModeNumber = Mode640x480x256; break;
    case 'T': case 't': VideoState.ModeNumber = Mode800x600x256; break;
    case 'X': case 'x': VideoState.ModeNumber = Mode1024x768x256; break;
    default: break;
  }
  // clang-format on
}

static void ApplyBackground(const char* argument) {
  if (argument[0] == 'D' || argument[0] == 'd') {
    Settings.DarkestBackground = 1;
  } else if (IsDigit(argument[0])) {
    Settings.BackgroundIndex = int16_t(LeadingNumber(argument));
    Settings.BackgroundGiven = 1;
  }
}

static void ApplyStore(const char* argument) {
  if (argument[0] == 'E' || argument[0] == 'e') Settings.StoreKind = StoreEms;
  if (argument[0] == 'X' || argument[0] == 'x') Settings.StoreKind = StoreXms;
}

// Hundredths of a second, the number either first or after any one leading character.
static void ApplyDelay(const char* argument) {
  const char* digits = nullptr;
  if (IsDigit(argument[0])) digits = argument;
  else if (argument[0] != 0 && IsDigit(argument[1])) digits = argument + 1;
  if (digits) Settings.DelayMs = int32_t(uint32_t(LeadingNumber(digits)) * 10u);
}

static void ApplyDirList(const char* argument) {
  std::strncpy(FileList.DirList, argument, sizeof FileList.DirList - 1);
  FileList.DirList[sizeof FileList.DirList - 1] = 0;
}

void ApplyOption(int16_t letter, const char* argument) {
  const char* text = argument ? argument : "";
  // clang-format off
  switch (letter) {
    case 'd': case 'D': ApplyDirList(text); break;
    case 'v': case 'V': ApplyMode(text); break;
    case 'b': case 'B': ApplyBackground(text); break;
    case 'm': case 'M': ApplyStore(text); break;
    case 'k': case 'K': Settings.SlideShow = 1; break;
    case 'w': case 'W': ApplyDelay(text); break;
    case 'r': case 'R': Settings.QuitAtEndRestore = 1; break;
    case 'e': case 'E': Settings.QuitAtEndKeep = 1; break;
    default: break;
  }
  // clang-format on
}
