// The scenario runner: how many seconds of game time it plays per real second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"
#include "runner/Scenario.h"
#include "runner/Script.h"

namespace cb {
namespace {

std::shared_ptr<const SceneLibrary> ShippedScenes() {
  static const auto scenes = std::make_shared<const SceneLibrary>(std::string(CELLBREAK_SOURCE_DIR) + "/scenes");
  return scenes;
}

// A copy of the scenes and of two playthroughs kept as they were, so that these
// rows measure the same work as the game grows; the shipped scenes' rows are for
// information.
const std::string kFrozen = std::string(CELLBREAK_SOURCE_DIR) + "/bench";

std::shared_ptr<const SceneLibrary> FrozenScenes() {
  static const auto scenes = std::make_shared<const SceneLibrary>(kFrozen + "/scenes");
  return scenes;
}

// Plays the script again and again on one scene library (scenes parsed once, as
// for a run of many files) and reports simulated seconds per real second.
void PlayScript(benchmark::State& state, const Script& script,
                std::shared_ptr<const SceneLibrary> scenes = ShippedScenes(), bool stats = false) {
  ScenarioOptions options;
  options.scenes = std::move(scenes);
  options.stats = stats;
  double simulated = 0;
  for (auto _ : state) {
    const ScenarioResult result = Scenario::Run(script, options);
    if (!result.passed) {
      state.SkipWithError(result.failure.c_str());
      return;
    }
    simulated += result.simulatedSeconds;
  }
  state.counters["simulated_s_per_real_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

void DemoScenario(benchmark::State& state) {
  const Script script = Script::Load(std::string(CELLBREAK_SOURCE_DIR) + "/scenarios/demo.scn");
  PlayScript(state, script);
}
BENCHMARK(DemoScenario)->UseRealTime()->Unit(benchmark::kMillisecond);

// A minute in a menu scene, which must cost well under a second.
void MenuMinute(benchmark::State& state) {
  PlayScript(state, Script::Parse("scene Main_Menukyn\nwait 60\n", "menu-minute.scn"));
}
BENCHMARK(MenuMinute)->UseRealTime()->Unit(benchmark::kMillisecond);

void FrozenMenuMinute(benchmark::State& state) {
  PlayScript(state, Script::Parse("scene Main_Menukyn\nwait 60\n", "menu-minute.scn"), FrozenScenes());
}
BENCHMARK(FrozenMenuMinute)->UseRealTime()->Unit(benchmark::kMillisecond);

// The car level and the fist-fight level of the prison campaign.
void FrozenPrisonLevel00(benchmark::State& state) {
  PlayScript(state, Script::Load(kFrozen + "/scenarios/prison_level00.scn"), FrozenScenes());
}
BENCHMARK(FrozenPrisonLevel00)->UseRealTime()->Unit(benchmark::kMillisecond);

void FrozenPrisonLevel03(benchmark::State& state) {
  PlayScript(state, Script::Load(kFrozen + "/scenarios/prison_level03.scn"), FrozenScenes());
}
BENCHMARK(FrozenPrisonLevel03)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with `run --stats`, which reads the clock at every change of phase.
void FrozenPrisonLevel03WithStats(benchmark::State& state) {
  PlayScript(state, Script::Load(kFrozen + "/scenarios/prison_level03.scn"), FrozenScenes(), true);
}
BENCHMARK(FrozenPrisonLevel03WithStats)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reading the largest scene file, with its includes, from a fresh library.
void ParseFrozenGamePlay(benchmark::State& state) {
  for (auto _ : state) {
    SceneLibrary library(kFrozen + "/scenes");
    benchmark::DoNotOptimize(library.Get("GamePlaykyn"));
  }
}
// Wall time: included files are read on several threads.
BENCHMARK(ParseFrozenGamePlay)->UseRealTime()->Unit(benchmark::kMillisecond);

// Building the largest scene from its kept reading into a fresh world, its creation
// hooks included, and the world's end: what each level run pays besides its frames.
void BuildFrozenGamePlay(benchmark::State& state) {
  const std::shared_ptr<const SceneLibrary> scenes = FrozenScenes();
  benchmark::DoNotOptimize(scenes->Get("GamePlaykyn"));  // read before the timing starts
  MemoryProgressStore store;
  for (auto _ : state) {
    World world({scenes, &store});
    if (!world.LoadSceneNow("GamePlaykyn")) {
      state.SkipWithError("cannot load GamePlaykyn");
      return;
    }
  }
}
BENCHMARK(BuildFrozenGamePlay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cb
