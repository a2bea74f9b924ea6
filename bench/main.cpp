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

// Shows every run as the console reporter does and keeps one real and one
// processor time per benchmark: the medians when there are repetitions,
// else those of the single run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours: the reports go into files and docs/performance.md.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const Times times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = times;
      } else {
        singles_[name] = times;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_ratios() const {
    std::map<std::string, Times> times = singles_;
    for (const auto& [name, time] : medians_) times[name] = time;
    bool header = false;
    for (const auto& [name, baseline] : times) {
      if (!name.ends_with(baseline_suffix)) continue;
      const std::string plain = name.substr(0, name.size() - baseline_suffix.size());
      const auto found = times.find(plain);
      if (found == times.end() || found->second.real <= 0.0 || found->second.cpu <= 0.0) continue;
      if (!header) {
        std::printf("\n%-40s %12s %12s\n", "per-call table / shared (this run)", "real time", "CPU time");
        header = true;
      }
      std::printf("%-40s %12.1f %12.1f\n", plain.c_str(), baseline.real / found->second.real,
                  baseline.cpu / found->second.cpu);
    }
  }

 private:
  struct Times {
    double real = 0.0;
    double cpu = 0.0;
  };
  std::map<std::string, Times> singles_;
  std::map<std::string, Times> medians_;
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
