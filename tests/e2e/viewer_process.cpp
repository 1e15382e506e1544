// Process runs of the viewer executables: fork, exec with pipes for both output streams, collect
// until exit.
#include "e2e/viewer_process.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

std::vector<std::string> ViewerBinaries() { return {VIEWER_BINARY, VIEWER186_BINARY}; }

// GoogleTest accepts only letters, digits and underscores in a parameter name, so the path itself
// could not serve as the label.
std::string ViewerBinaryLabel(const testing::TestParamInfo<std::string>& info) {
  return info.param == VIEWER186_BINARY ? "viewer186" : "viewer";
}

// Host options come before the program's own arguments, and a run's HostArgs follow the built-in
// ones.
static std::vector<std::string> CommandLine(const ViewerRun& run, const ViewerResult& result) {
  std::vector<std::string> args = {run.Binary};
  if (run.Headless) {
    args.push_back("--headless");
    args.push_back("--trace=" + result.Outputs->Path() + "/trace.txt");
    args.push_back("--snapshots=" + result.SnapshotDir);
  }
  if (!run.Keys.empty()) args.push_back("--keys=" + run.Keys);
  args.insert(args.end(), run.HostArgs.begin(), run.HostArgs.end());
  args.insert(args.end(), run.Args.begin(), run.Args.end());
  return args;
}

// Runs in the forked child and never returns. It leaves through _exit so that the parent's exit
// handlers and buffered output are not run a second time; 126 means the working directory could
// not be entered, 127 that exec failed.
[[noreturn]] static void StartChild(const ViewerRun& run, const std::vector<std::string>& args, int out, int err) {
  dup2(out, 1);
  dup2(err, 2);
  if (!run.WorkDir.empty() && chdir(run.WorkDir.c_str()) != 0) _exit(126);
  if (run.FileSizeLimit > 0) {   // a write past the limit fails (EFBIG) instead of ending the process
    // An ignored signal stays ignored across execv, so this still holds in the viewer.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{rlim_t(run.FileSizeLimit), rlim_t(run.FileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (run.AddressSpaceLimit > 0) {
    rlimit limit{rlim_t(run.AddressSpaceLimit), rlim_t(run.AddressSpaceLimit)};
    setrlimit(RLIMIT_AS, &limit);
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Reads both pipes until they close or the deadline passes; true when they closed.
static bool Collect(int out, int err, std::string& stdoutText, std::string& stderrText) {
  const time_t deadline = time(nullptr) + 120;
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* texts[2] = {&stdoutText, &stderrText};
  int open = 2;
  while (open > 0 && time(nullptr) < deadline) {
    // The one-second timeout lets the loop check the deadline even when the child writes nothing.
    if (poll(fds, 2, 1000) < 0) return false;
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts as readable, because the read that then returns 0 is what marks the pipe
      // as closed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, size_t(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the closed pipe stays in the array without being
        // reported again.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  return open == 0;
}

ViewerResult RunViewer(const ViewerRun& run) {
  ViewerResult result;
  result.Outputs = std::make_shared<TempDir>();
  result.SnapshotDir = result.Outputs->Path() + "/snapshots";
  const std::vector<std::string> args = CommandLine(run, result);
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
  pid_t child = fork();
  if (child == 0) StartChild(run, args, outPipe[1], errPipe[1]);
  // The parent must drop its write ends, or the reads would never see end of file after the child
  // exits.
  close(outPipe[1]);
  close(errPipe[1]);
  if (child < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }
  // Both pipes are drained before waitpid, since a child blocked on a full pipe would never exit.
  if (!Collect(outPipe[0], errPipe[0], result.Stdout, result.Stderr)) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // After a death by signal ExitCode keeps its initial -1.
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  std::istringstream trace(result.Outputs->Read("trace.txt"));
  for (std::string line; std::getline(trace, line);) result.Trace.push_back(line);
  return result;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
  struct stat info;
  // True for directories and other non-regular files too.
  return stat(path.c_str(), &info) == 0;
}
