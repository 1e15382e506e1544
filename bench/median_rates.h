// A console reporter that also keeps each benchmark's "MP/s" counter: the median of its
// repetitions, or its one run when there are no repetitions. The summaries read their ratios here.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianRates : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      auto it = run.counters.find("MP/s");
      if (it == run.counters.end()) continue;
      const std::string name = run.run_name.str();
      if (median || !Medians.count(name)) Rates[name] = it->second.value;
      if (median) Medians[name] = true;
    }
  }

  // The kept rate of the benchmark called name; false when it did not run or failed.
  bool Rate(const std::string& name, double& rate) const {
    auto it = Rates.find(name);
    if (it == Rates.end()) return false;
    rate = it->second;
    return true;
  }

 private:
  std::map<std::string, double> Rates;
  std::map<std::string, bool> Medians;
};

// Runs the registered benchmarks through a Reporter (a MedianRates with a Summary) and prints its
// summary after them; main's return value.
template <class Reporter>
int RunWithSummary(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Summary();
  benchmark::Shutdown();
  return 0;
}
