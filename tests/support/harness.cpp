// The in-process harness: fills the headless front end from the options, runs, and collects
// what the run left behind.
#include "support/harness.h"

#include <gtest/gtest.h>
#include <algorithm>

#include "host/frontend/headless/headless.h"
#include "host/script/key_script.h"
#include "shell/startup.h"

namespace {
// Hands each new trace line to a test's callback right after the hook that wrote it: the PC's
// trace events and the front end's key lines alike.
struct TraceWatch {
  FrontEnd Inner;
  std::function<void(const std::string&)> OnTrace;
  const std::vector<std::string>* Trace = nullptr;
  size_t Seen = 0;
  // Catches up with the lines added since the last call. Seen moves on before the callback runs,
  // so a line is handed over once even if the callback causes a further delivery.
  void Deliver() {
    while (Seen < Trace->size()) OnTrace((*Trace)[Seen++]);
  }
};
// At file scope because the hooks below are lambdas without captures and can reach nothing local;
// it serves one watched run at a time.
TraceWatch Watch;

void WatchTrace(FrontEnd& front, const std::function<void(const std::string&)>& onTrace,
                const std::vector<std::string>& trace) {
  // The front end is copied before its hooks are replaced; copied later, Inner would hold the
  // wrappers and each would call itself without end.
  Watch = TraceWatch{front, onTrace, &trace, 0};
  front.StatusCheck = [](void*) {
    Watch.Inner.StatusCheck(Watch.Inner.Context);
    Watch.Deliver();
  };
  front.NeedKey = [](void*) {
    Watch.Inner.NeedKey(Watch.Inner.Context);
    Watch.Deliver();
  };
  front.KeyTaken = [](void*, uint8_t byte) {
    Watch.Inner.KeyTaken(Watch.Inner.Context, byte);
    Watch.Deliver();
  };
  front.Trace = [](void*, const char* line) {
    Watch.Inner.Trace(Watch.Inner.Context, line);
    Watch.Deliver();
  };
}
}   // namespace

HarnessResult RunBody(const HarnessOptions& options, const std::function<void()>& body) {
  HarnessResult result;
  HeadlessReset();
  std::string error;
  // A bad script ends the run before the trace and error pointers are set, so there is nothing to
  // clear.
  if (ParseKeyScript(options.Keys, Headless.Script, error) != KeyScriptResult::Ok) {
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
  config.Clock = ClockKind::Virtual;
  FrontEnd front = HeadlessFrontEnd();
  if (options.OnTrace) WatchTrace(front, options.OnTrace, result.Trace);
  result.ExitCode = RunOnPc(
      config, front,
      [&] {
        ResetProgram();
        body();
      },
      result.Flushed);
  if (Headless.SnapshotFailed) ADD_FAILURE() << "a snapshot could not be written to " << options.SnapshotDir;
  RenderScreen(result.Screen);
  result.TextMode = RenderText(result.Text);
  result.Snapshots = Headless.Snapshots;
  // Both pointers lead into result, which the caller owns from here on, so nothing may write
  // through them later.
  Headless.TraceLines = nullptr;
  Headless.ErrorText = nullptr;
  return result;
}

HarnessResult RunProgram(const HarnessOptions& options) {
  std::vector<std::string> args = {"VIEWER"};
  args.insert(args.end(), options.Args.begin(), options.Args.end());
  // The pointers are taken once args is complete, as a growing vector could move its strings. Two
  // options give an argc of 3 and four entries, the last null.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return RunBody(options, [&] { ProgramMain(int(args.size()), argv.data()); });
}
