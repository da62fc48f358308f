// A console reporter that keeps each benchmark's rate (iterations a second)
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
      double seconds = r.GetAdjustedRealTime() / 1e9;  // per iteration, in ns by default
      rates[r.benchmark_name()] = seconds > 0 ? 1.0 / seconds : 0;
    }
  }
  double Rate(const std::string& name) const {
    auto it = rates.find(name);
    return it == rates.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> rates;  // iterations a second
};
