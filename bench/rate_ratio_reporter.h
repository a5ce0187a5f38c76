// The console reporter of the benchmarks that run the same work two ways in
// one program (ours and a peer, or with and without a feature) and print the
// ratio of the two rates: it keeps each run's rate, iterations per second of
// real time, by benchmark name.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RateRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.real_accumulated_time > 0)
        rates_[r.benchmark_name()] = static_cast<double>(r.iterations) / r.real_accumulated_time;
    ConsoleReporter::ReportRuns(runs);
  }
  // The rate of the run of the named benchmark (its run name may carry the
  // options after a "/"), 0 when it did not run (a filter left it out).
  double Rate(const std::string& name) const {
    for (const auto& [run, rate] : rates_)
      if (run == name || run.rfind(name + "/", 0) == 0) return rate;
    return 0.0;
  }
  // Prints "<what>: <label a> R fps, <label b> R fps, <ratio label> ratio
  // a/b (goal)" when both runs ran; answers the ratio, 0 without it.
  double PrintRatio(const char* what, const std::string& a, const char* labelA, const std::string& b,
                    const char* labelB, const char* ratioLabel, const char* goal) const {
    const double ra = Rate(a), rb = Rate(b);
    if (ra <= 0 || rb <= 0) return 0;
    std::printf("%s: %s %.2f fps, %s %.2f fps, %s ratio %.3f%s%s%s\n", what, labelA, ra, labelB, rb, ratioLabel,
                ra / rb, goal[0] != '\0' ? " (" : "", goal, goal[0] != '\0' ? ")" : "");
    return ra / rb;
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace bench
