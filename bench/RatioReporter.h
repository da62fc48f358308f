// A console reporter that keeps each benchmark's rate (iterations a CPU second)
// so a program can print ratios between runs of the same process.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      // CPU time: on a machine shared with other work the wall time also
      // counts the waits for a core, which differ from one benchmark to the next.
      double seconds = r.GetAdjustedCPUTime() / 1e9;  // per iteration, in ns by default
      rates[r.benchmark_name()] = seconds > 0 ? 1.0 / seconds : 0;
    }
  }
  double Rate(const std::string& name) const {
    auto it = rates.find(name);
    return it == rates.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> rates;  // iterations a second
};
