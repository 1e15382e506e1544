// The host's own options, `--name` or `--name=value` before the program's arguments, parsed into
// the PC's configuration and the host settings.
#pragma once
#include <string>
#include <vector>

#include "host/script/key_script.h"
#include "pc/pc.h"

struct HostSettingsRecord {
  bool Help = false;
  bool Version = false;
  bool Desktop = false;    // started by the desktop entry: no pictures named lists the pictures folder
  bool Headless = false;   // no window even when a display can be opened
  bool Fullscreen = false;
  bool NoMessageBox = false;   // a window run's error message stays on standard error alone
  int Scale = 0;               // 0: fit the desktop
  bool SquarePixels = false;   // --aspect=square; else every mode at the monitor's 4:3 shape
  std::string KeysText;        // the script as given by --keys or read from --keys-file
  std::string KeysFile;        // --keys-file, an input no output may replace
  std::vector<ScriptKey> Keys;
  std::string SnapshotDir;
  std::string TraceFile;
  std::string RecordFile;                 // --record: the delivered keys as a key script
  std::string GifFile;                    // --gif: the run as an animated GIF
  int GifWidth = 0, GifHeight = 0;        // --gif-size; 0: from the modes of the run
  std::vector<std::string> ProgramArgs;   // everything from the first non-host argument on
  std::string Warning;                    // one line when a host option came after the program's first argument
};
extern HostSettingsRecord HostSettings;

void HostSettingsReset();

enum class HostOptionsResult { Ok, UsageError };
constexpr int HostUsageError = 64;   // the exit status of a host usage error

// Parses argv[1..]. On a usage error gives UsageError and the one-line message in error.
HostOptionsResult ParseHostOptions(int argc, const char* const* argv, PcConfig& config, HostSettingsRecord& settings,
                                   std::string& error);
// The --help text: host options, then the program's own options and keys.
std::string HostHelpText();
