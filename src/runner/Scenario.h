#pragma once
// Plays one parsed scenario file from a fresh world and reports what happened.
// Safe to run several at once on their own threads (each makes its own world).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/Script.h"
#include "runner/Session.h"

namespace cb {

class ProgressStore;
class SceneLibrary;

struct ScenarioOptions {
  std::shared_ptr<const SceneLibrary> scenes;
  // The store to play on; null gives the scenario an empty in-memory store of its own.
  ProgressStore* store = nullptr;
  std::uint32_t seed = 1;
  double fps = 60.0;
  bool trace = false;
  std::vector<std::string> traceKinds;  // see SessionOptions
  OutputFormat format = OutputFormat::Text;
  // The wall-clock time every scenario's world starts at: fixed, so that a run
  // shows the same times (and traces) every time.
  LocalDateTime clock = DeviceClock::kDefaultFixed;
  // Where a failed file leaves the drawing of its world at the failure; empty: nowhere.
  std::string snapshotDir;
  bool coverage = false;  // gather what the file reached of the game
  // Close each played file with a line of where its wall time went (RunStats).
  bool stats = false;
};

struct ScenarioResult {
  std::string file;
  // The report's names: the file's path from the directory it was found in (or
  // as given), and its folder ("scenarios" for none). Empty: from `file`.
  std::string caseName;
  std::string className;
  std::string failureType;       // the report's kind of failure; empty: from `fault`
  bool skipped = false;          // `skip`: not played
  bool expectedFailure = false;  // `xfail` and it failed as expected (passed is true)
  std::string reason;            // of the skip or the expected failure
  bool passed = true;
  bool fault = false;  // the failure was bad scene data
  int failedLine = 0;
  std::string failure;   // "FILE:LINE: COMMAND: what was found" (empty when passed)
  std::string output;    // everything the scenario printed, in order
  std::string snapshot;  // the drawing written at the failure (an absolute path), or empty
  std::size_t commandsRun = 0;
  std::size_t commandsTotal = 0;
  double simulatedSeconds = 0;  // game time played (unscaled)
  double realSeconds = 0;
  std::uint64_t frames = 0;
  Coverage coverage;  // when the options ask for it
  // With ScenarioOptions::stats: the wall seconds spent reading scene files, in
  // the physics step and in the components' hooks (the rest is the runner's, the
  // building of scenes and the services' frame work).
  double parseSeconds = 0;
  double physicsSeconds = 0;
  double hookSeconds = 0;
};

class Scenario {
 public:
  // Runs the commands in order and stops at the first that fails.
  static ScenarioResult Run(const Script& script, const ScenarioOptions& options);
  // The snapshot's file name for a failure at `line` of `file`: the file's path
  // from the working directory (without leading ".."), '/' made '_', then the line.
  static std::string SnapshotName(const std::string& file, int line);
};

}  // namespace cb
