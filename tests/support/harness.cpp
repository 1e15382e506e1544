// The in-process harness: fills the headless front end from the options, runs, and collects
// what the run left behind.
#include "support/harness.h"

#include <gtest/gtest.h>
#include <algorithm>

#include "host/headless.h"
#include "host/key_script.h"
#include "shell/startup.h"

HarnessResult RunBody(const HarnessOptions& options, const std::function<void()>& body) {
  HarnessResult result;
  HeadlessReset();
  std::string error;
  if (ParseKeyScript(options.Keys, Headless.Script, error) != KeyScriptOk) {
    ADD_FAILURE() << "key script: " << error;
    result.ExitCode = 64;
    result.Stderr = error;
    return result;
  }
  Headless.SnapshotDir = options.SnapshotDir;
  Headless.TraceLines = &result.Trace;
  Headless.ErrorText = &result.Stderr;
  PcConfig config = options.Config;
  config.CommandLine = "viewer";
  for (const std::string& arg : options.Args) config.CommandLine += " " + arg;
  result.ExitCode = RunHeadless(
      config,
      [&] {
        ResetProgram();
        body();
      },
      result.Flushed);
  if (Headless.SnapshotFailed) ADD_FAILURE() << "a snapshot could not be written to " << options.SnapshotDir;
  RenderScreen(result.Screen);
  result.TextMode = RenderText(result.Text);
  result.Snapshots = Headless.Snapshots;
  Headless.TraceLines = nullptr;
  Headless.ErrorText = nullptr;
  return result;
}

HarnessResult RunProgram(const HarnessOptions& options) {
  std::vector<std::string> args = {"VIEWER"};
  args.insert(args.end(), options.Args.begin(), options.Args.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return RunBody(options, [&] { ProgramMain(int(args.size()), argv.data()); });
}
