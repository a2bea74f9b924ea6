// The benchmark program: every benchmark, then the ratio of each one that
// also ran against the per-call table ("..._table_per_call") to its
// counterpart, from the figures of this one run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::string_view baseline_suffix = "_table_per_call";

// Shows every run as the console reporter does and keeps one real time per
// benchmark: the median when there are repetitions, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
      } else {
        singles_[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_ratios() const {
    std::map<std::string, double> times = singles_;
    for (const auto& [name, time] : medians_) times[name] = time;
    bool header = false;
    for (const auto& [name, baseline] : times) {
      if (!name.ends_with(baseline_suffix)) continue;
      const std::string plain = name.substr(0, name.size() - baseline_suffix.size());
      const auto found = times.find(plain);
      if (found == times.end() || found->second <= 0.0) continue;
      if (!header) {
        std::printf("\n%-40s %14s\n", "per-call table / shared (one run)", "ratio");
        header = true;
      }
      std::printf("%-40s %14.1f\n", plain.c_str(), baseline / found->second);
    }
  }

 private:
  std::map<std::string, double> singles_;
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
