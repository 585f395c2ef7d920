/*
 * Registers the game's classes, then runs the benchmarks that the command line selects.
 */
#include <benchmark/benchmark.h>

#include "runner/GameClasses.h"

int main(int argc, char** argv) {
  cb::RegisterGameClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
