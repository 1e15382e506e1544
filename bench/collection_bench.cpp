// The picker's collection built over one directory of 500, 5 000 and 50 000 files with long names,
// so that every name needs an alias, on a fresh PC each time (aliases are made once per PC). Only
// the first 484 files are taken; the rest must cost little. The summary gives the time per file
// and the growth from one size to the next, which is about 10 when the build is linear.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "files/collection.h"
#include "files/file_list.h"
#include "pc/pc.h"
#include "shell/startup.h"

namespace {

std::map<int, std::string> Directories;
std::map<int, double> Seconds;

// A directory of `files` empty files named "holiday picture number NNNNN.gif", made once.
const std::string& DirectoryOf(int files) {
  std::string& path = Directories[files];
  if (!path.empty()) return path;
  char pattern[] = "/tmp/collection-bench-XXXXXX";
  path = mkdtemp(pattern);
  for (int i = 0; i < files; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/holiday picture number %05d.gif", i);
    int fd = open((path + name).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
  }
  return path;
}

void BM_BuildCollection(benchmark::State& state) {
  int files = int(state.range(0));
  PcConfig config;
  config.StartDir = DirectoryOf(files);
  for (auto _ : state) {
    state.PauseTiming();
    PcReset(config);
    ResetProgram();
    state.ResumeTiming();
    BuildCollection();
    benchmark::DoNotOptimize(FileList.CollectionCount);
  }
  if (FileList.CollectionCount != MaxCollection) state.SkipWithError("the collection is not full");
}
BENCHMARK(BM_BuildCollection)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

class Keeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.str();
      Seconds[std::atoi(name.substr(name.find('/') + 1).c_str())] = run.GetAdjustedRealTime() / 1e3;
    }
  }
};

void RemoveDirectories() {
  for (auto& [files, path] : Directories) std::filesystem::remove_all(path);
}

}   // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Keeper reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nBuildCollection over one directory of long names (growth ~10 when linear):\n");
  double previous = 0;
  for (auto& [files, seconds] : Seconds) {
    std::printf("  %6d files  %9.2f ms  %6.2f us a file", files, seconds * 1e3, seconds * 1e6 / files);
    if (previous > 0) std::printf("  growth %.1f x", seconds / previous);
    std::printf("\n");
    previous = seconds;
  }
  RemoveDirectories();
  benchmark::Shutdown();
  return 0;
}
