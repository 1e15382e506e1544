// The host's run: parse the host options, open the trace, snapshot folder and key recording, pick
// the front end (a window when a display can be opened, else headless) and run the program.
#include "host/host_main.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/break_signals.h"
#include "host/headless.h"
#include "host/host_options.h"
#include "host/key_record.h"
#include "host/window.h"
#include "pc/pc.h"

// Creates the snapshot folder and its parents; false when that is impossible.
static bool MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

static int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return HostUsageError;
}

static std::string CannotWrite(const char* option, const std::string& path) {
  return std::string("viewer: ") + option + ": cannot write " + path + ": " + std::strerror(errno);
}

// Opens the outputs the settings ask for; a usage error when one cannot be made.
static int PrepareOutputs(std::string& error) {
  if (!HostSettings.SnapshotDir.empty() && !MakeDirectories(HostSettings.SnapshotDir)) {
    error = "viewer: --snapshots: cannot create the directory " + HostSettings.SnapshotDir;
    return HostUsageError;
  }
  Headless.SnapshotDir = HostSettings.SnapshotDir;
  if (!HostSettings.TraceFile.empty()) {
    Headless.TraceFile = std::fopen(HostSettings.TraceFile.c_str(), "w");
    if (!Headless.TraceFile) {
      error = CannotWrite("--trace", HostSettings.TraceFile);
      return HostUsageError;
    }
  }
  if (!HostSettings.RecordFile.empty() && !KeyRecordingOpen(HostSettings.RecordFile)) {
    error = CannotWrite("--record", HostSettings.RecordFile);
    return HostUsageError;
  }
  Headless.Script = HostSettings.Keys;
  return HostOptionsOk;
}

// The window when one can be opened; a display that was named but cannot be opened is said.
static bool OpenWindow() {
  if (HostSettings.Headless) return false;
  WindowOptions options;
  options.Scale = HostSettings.Scale;
  options.Fullscreen = HostSettings.Fullscreen;
  options.SquarePixels = HostSettings.SquarePixels;
  options.MessageBox = !HostSettings.NoMessageBox;
  std::string reason;
  const int opened = WindowOpen(options, reason);
  if (opened == WindowFailed)
    std::fprintf(stderr, "viewer: no display could be opened (%s); running headless\n", reason.c_str());
  return opened == WindowOpened;
}

int HostMain(int argc, char** argv, void (*program)(int argc, char** argv)) {
  PcConfig config;
  std::string error;
  HostSettingsReset();
  if (ParseHostOptions(argc, argv, config, HostSettings, error) != HostOptionsOk) return UsageError(error);
  if (HostSettings.Help) {
    std::fputs(HostHelpText().c_str(), stdout);
    return 0;
  }
  HeadlessReset();
  KeyRecordingReset();
  if (PrepareOutputs(error) != HostOptionsOk) return UsageError(error);
  BreakSignalsInstall();

  std::vector<std::string> args = {"VIEWER"};
  args.insert(args.end(), HostSettings.ProgramArgs.begin(), HostSettings.ProgramArgs.end());
  std::vector<char*> programArgv;
  for (std::string& arg : args) programArgv.push_back(arg.data());
  programArgv.push_back(nullptr);

  bool flushed = true;
  auto body = [&] { program(int(args.size()), programArgv.data()); };
  const bool window = OpenWindow();
  int code = window ? RunWindow(config, body, flushed) : RunHeadless(config, body, flushed);
  if (Headless.TraceFile) std::fclose(Headless.TraceFile);
  Headless.TraceFile = nullptr;
  KeyRecordingClose();
  std::fflush(stdout);
  if (Headless.SnapshotFailed)
    std::fprintf(stderr, "viewer: some snapshots could not be written to %s\n", Headless.SnapshotDir.c_str());
  return code;
}
