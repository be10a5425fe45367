// The console reporter of the control benchmarks, which after the run also
// prints each measured step as a ratio to its bare counterpart of the same
// run: a pair names the step ("BM_Post_Grid") and its counterpart
// ("BM_Post_BareTableView"); runs with arguments pair by equal arguments
// ("BM_Move_Tree/10000" with "BM_Move_BareTreeView/10000"); with
// --benchmark_repetitions their medians. The ratio of wall clock, and of
// processor time, which a busy machine moves less.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the step (it comes after
    // the repetitions' own runs).
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      else if (run.aggregate_name == "median")
        times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-44s %12s %12s\n", "step / bare counterpart", "ratio", "processor");
    for (const auto &[name, time] : times_) {
      const std::string bare = counterpart(name);
      const auto it = times_.find(bare);
      if (!bare.empty() && it != times_.end() && it->second.first > 0 && it->second.second > 0)
        std::printf("%-44s %12.2f %12.2f\n", name.c_str(), time.first / it->second.first,
                    time.second / it->second.second);
    }
  }

 private:
  // The name of the counterpart run: the step's name replaced, the
  // arguments after it kept.
  std::string counterpart(const std::string &name) const {
    const std::string step = name.substr(0, name.find('/'));
    for (const auto &[measured, bare] : pairs_)
      if (step == measured) return bare + name.substr(step.size());
    return {};
  }

  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, std::pair<double, double>> times_;  // wall clock, processor
};
