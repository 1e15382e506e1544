// The viewer executable: host options, then the program on the emulated PC in a window when a
// display can be opened, else through the headless front end. Exit status: the program's own, or
// 64 for a host usage error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host/headless.h"
#include "host/host_options.h"
#include "host/window.h"
#include "pc/pc.h"
#include "shell/startup.h"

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
      error = "viewer: --trace: cannot write " + HostSettings.TraceFile + ": " + std::strerror(errno);
      return HostUsageError;
    }
  }
  Headless.Script = HostSettings.Keys;
  return HostOptionsOk;
}

int main(int argc, char** argv) {
  PcConfig config;
  std::string error;
  HostSettingsReset();
  if (ParseHostOptions(argc, argv, config, HostSettings, error) != HostOptionsOk) return UsageError(error);
  if (HostSettings.Help) {
    std::fputs(HostHelpText(), stdout);
    return 0;
  }
  HeadlessReset();
  if (PrepareOutputs(error) != HostOptionsOk) return UsageError(error);

  std::vector<std::string> args = {"VIEWER"};
  args.insert(args.end(), HostSettings.ProgramArgs.begin(), HostSettings.ProgramArgs.end());
  std::vector<char*> programArgv;
  for (std::string& arg : args) programArgv.push_back(arg.data());
  programArgv.push_back(nullptr);

  bool flushed = true;
  auto program = [&] {
    ResetProgram();
    ProgramMain(int(args.size()), programArgv.data());
  };
  const bool window = !HostSettings.Headless && WindowOpen(HostSettings.Scale, HostSettings.Fullscreen);
  int code = window ? RunWindow(config, program, flushed) : RunHeadless(config, program, flushed);
  if (Headless.TraceFile) std::fclose(Headless.TraceFile);
  std::fflush(stdout);
  if (Headless.SnapshotFailed)
    std::fprintf(stderr, "viewer: some snapshots could not be written to %s\n", Headless.SnapshotDir.c_str());
  return code;
}
