// The host's run: parse the host options, open the trace, snapshot folder and key recording, pick
// the front end (a window when a display can be opened, else headless) and run the program.
#include "host/entry/host_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "host/common/break_signals.h"
#include "host/common/quoted.h"
#include "host/frontend/headless/headless.h"
#include "host/frontend/window/window.h"
#include "host/frontend/window/window_start_folder.h"
#include "host/options/host_options.h"
#include "host/options/outputs.h"
#include "host/output/gif/gif_record.h"
#include "host/script/key_record.h"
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
  return std::string("viewer: ") + option + ": cannot write " + QuotedWhenNeeded(path) + ": " + std::strerror(errno);
}

// Whether the file path can be written: it is a file that may be written, or its folder exists and
// may be written (errno says why not).
static bool CanCreate(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string parent = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return access(parent.c_str(), W_OK | X_OK) == 0;
  if (!S_ISDIR(info.st_mode)) return access(path.c_str(), W_OK) == 0;
  errno = EISDIR;
  return false;
}

// Opens the outputs the settings ask for; a usage error when one cannot be made, or when one would
// replace a file the run reads. The key recording is only made once a window is open.
static HostOptionsResult PrepareOutputs(const PcConfig& config, std::string& error) {
  if (!OutputsSpareInputs(HostSettings, config, error)) return HostOptionsResult::UsageError;
  if (!HostSettings.SnapshotDir.empty() && !MakeDirectories(HostSettings.SnapshotDir)) {
    error = "viewer: --snapshots: cannot create the directory " + QuotedWhenNeeded(HostSettings.SnapshotDir);
    return HostOptionsResult::UsageError;
  }
  Headless.SnapshotDir = HostSettings.SnapshotDir;
  if (!HostSettings.TraceFile.empty()) {
    Headless.TraceFile = OpenOutputFile(HostSettings.TraceFile);
    if (!Headless.TraceFile) {
      error = CannotWrite("--trace", HostSettings.TraceFile);
      return HostOptionsResult::UsageError;
    }
    Headless.TracePath = HostSettings.TraceFile;
  }
  if (!HostSettings.RecordFile.empty() && !CanCreate(HostSettings.RecordFile)) {
    error = CannotWrite("--record", HostSettings.RecordFile);
    return HostOptionsResult::UsageError;
  }
  if (!HostSettings.GifFile.empty() &&
      GifRecordStart(HostSettings.GifFile, HostSettings.GifWidth, HostSettings.GifHeight) != GifRecordResult::Ok) {
    error = CannotWrite("--gif", HostSettings.GifFile);
    return HostOptionsResult::UsageError;
  }
  Headless.Script = HostSettings.Keys;
  return HostOptionsResult::Ok;
}

// Keys are recorded from a window only; a headless run has no keys but the script's.
static void StartRecording(bool window) {
  if (HostSettings.RecordFile.empty()) return;
  if (!window) {
    std::fprintf(stderr, "viewer: --record: a run without a window records nothing; %s is not written\n",
                 HostSettings.RecordFile.c_str());
  } else if (!KeyRecordingOpen(HostSettings.RecordFile)) {
    OutputFailed("--record", HostSettings.RecordFile, errno);
  }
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
  const WindowOpenResult opened = WindowOpen(options, reason);
  if (opened == WindowOpenResult::Failed)
    std::fprintf(stderr, "viewer: no display could be opened (%s); running headless\n", reason.c_str());
  return opened == WindowOpenResult::Opened;
}

// The --version line; the version is the build's (CMake's project version).
static std::string HostVersionText() { return std::string("viewer ") + VIEWER_VERSION + "\n"; }

static int HostRun(int argc, char** argv, void (*program)(int argc, char** argv)) {
  PcConfig config;
  std::string error;
  HostSettingsReset();
  if (ParseHostOptions(argc, argv, config, HostSettings, error) != HostOptionsResult::Ok) return UsageError(error);
  if (HostSettings.Help || HostSettings.Version) {
    std::fputs((HostSettings.Help ? HostHelpText() : HostVersionText()).c_str(), stdout);
    return 0;
  }
  if (!HostSettings.Warning.empty()) std::fprintf(stderr, "%s\n", HostSettings.Warning.c_str());
  const std::string startFolder = HostSettings.Desktop ? DesktopStartFolder(HostSettings.ProgramArgs) : "";
  // the outputs named relative to the folder the run was started in stay there
  if (!startFolder.empty() && AnchorOutputPaths(HostSettings) && chdir(startFolder.c_str()) != 0)
    std::fprintf(stderr, "viewer: cannot change into %s: %s\n", startFolder.c_str(), std::strerror(errno));
  HeadlessReset();
  KeyRecordingReset();
  OutputStateReset();
  GifRecorderReset();
  if (PrepareOutputs(config, error) != HostOptionsResult::Ok) return UsageError(error);
  BreakSignalsInstall();
  // A write into a pipe nothing reads any more fails (EPIPE) and is said as the output's failure:
  // the signal would end the run at whatever step it is, a delete's file left aside among them.
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> args = {"VIEWER"};
  args.insert(args.end(), HostSettings.ProgramArgs.begin(), HostSettings.ProgramArgs.end());
  std::vector<char*> programArgv;
  for (std::string& arg : args) programArgv.push_back(arg.data());
  programArgv.push_back(nullptr);

  bool flushed = true;
  auto body = [&] { program(int(args.size()), programArgv.data()); };
  const bool window = OpenWindow();
  StartRecording(window);
  int code = window ? RunWindow(config, body, flushed) : RunHeadless(config, body, flushed);
  KeyRecordingClose();
  std::fflush(stdout);
  if (Headless.TraceFile && std::fclose(Headless.TraceFile) != 0) OutputFailed("--trace", Headless.TracePath, errno);
  Headless.TraceFile = nullptr;
  return StatusAfterOutputs(code);
}

// Says why the run could not go on, in one line of at most MessageLimit bytes with control
// characters as spaces; written without making strings, since memory may be what ran out.
static void SayHostFailure(const char* why) {
  constexpr size_t MessageLimit = 200;
  std::fflush(stdout);
  std::fputs("viewer: ", stderr);
  size_t length = 0;
  for (; why[length] && length < MessageLimit; ++length)
    std::fputc(uint8_t(why[length]) < 0x20 ? ' ' : why[length], stderr);
  std::fputs(why[length] ? "...; the run is ended\n" : "; the run is ended\n", stderr);
}

// Closes what the run was writing, as it stands: the trace and the key recording are whole up to
// their last line, the GIF up to its last frame.
static void CloseOutputsAfterFailure() {
  KeyRecordingClose();
  if (Headless.TraceFile) std::fclose(Headless.TraceFile);
  Headless.TraceFile = nullptr;
  try {
    GifRecordFinish();
  } catch (...) {
  }
}

static int HostFailure(const char* why) {
  SayHostFailure(why);
  CloseOutputsAfterFailure();
  return HostFailed;
}

int HostMain(int argc, char** argv, void (*program)(int argc, char** argv)) {
  try {
    return HostRun(argc, argv, program);
  } catch (const std::bad_alloc&) {
    return HostFailure("out of memory");
  } catch (const std::exception& error) {
    return HostFailure(error.what());
  } catch (...) {
    return HostFailure("an unexpected error");
  }
}
