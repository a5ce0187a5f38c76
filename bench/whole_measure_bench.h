// Benchmark programs whose one run is a whole measure over the network
// stand-in (sessions on 127.0.0.1 timed by the program itself): the figures
// go into the run's counters, and so into the result file, besides the
// lines the program prints.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/dplay8/com.h"

namespace bench {

// Runs `measure` once as the run's one iteration; a measure that answers
// false has stopped the run with its reason.
inline void RunWholeMeasure(benchmark::State& state, bool (*measure)(benchmark::State&)) {
  for (auto _ : state) {
    if (!measure(state)) return;
  }
}

// The program's main: the registered benchmarks run with the COM stand-in
// started.
inline int RunWithCom(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CoUninitialize();
  return 0;
}

}  // namespace bench
