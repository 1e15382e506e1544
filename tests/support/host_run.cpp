/*
 * Runs the host inside the test's process with file descriptor 2 led to a scratch file, then puts
 * the descriptor and the current folder back and hands over the captured text.
 */
#include "support/host_run.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "host/entry/host_main.h"
#include "shell/startup.h"
#include "support/temp_dir.h"

static void Program(int argc, char** argv) {
  ResetProgram();
  ProgramMain(argc, argv);
}

int RunHostIn(const std::string& folder, std::vector<std::string> args, std::string& errors) {
  return RunHostIn(folder, std::move(args), errors, Program);
}

int RunHostIn(const std::string& folder, std::vector<std::string> args, std::string& errors,
              void (*program)(int argc, char** argv)) {
  TempDir scratch;
  const std::string errorPath = scratch.Path() + "/stderr.txt";
  const std::filesystem::path back = std::filesystem::current_path();
  if (!folder.empty()) std::filesystem::current_path(folder);
  // Text buffered before the run still goes to the real standard error.
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* file = std::fopen(errorPath.c_str(), "w");
  dup2(fileno(file), 2);
  args.insert(args.begin(), "viewer");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int code = HostMain(int(args.size()), argv.data(), program);
  // Flushed while descriptor 2 is still the scratch file; after the next line the rest would miss
  // it.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(file);
  std::filesystem::current_path(back);
  errors = scratch.Read("stderr.txt");
  return code;
}
