// The runtime core: the frame loop, scheduled calls, instantiation and scene loads.
#include <benchmark/benchmark.h>

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"

namespace cb {
namespace {

class Idle : public Component {
  CB_COMPONENT(Idle)
 public:
  int hits = 0;
  void OnFrame() override {}
  void Hit() { ++hits; }
  static void Describe(ClassBuilder<Idle>& b);
};
CB_DEFINE_COMPONENT(Idle)

void Idle::Describe(ClassBuilder<Idle>& b) { b.Method("Hit", &Idle::Hit); }

void FrameWithIdleComponents(benchmark::State& state) {
  World world;
  for (int i = 0; i < state.range(0); ++i) world.CreateObject("O").AddComponent<Idle>();
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithIdleComponents)->Arg(10000);

void FrameWithPendingCalls(benchmark::State& state) {
  World world;
  auto& idle = world.CreateObject("O").AddComponent<Idle>();
  for (int i = 0; i < state.range(0); ++i) idle.ScheduleCall("Hit", 1000.0 + i);
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
}
BENCHMARK(FrameWithPendingCalls)->Arg(100000);

void ScheduleAndFireCalls(benchmark::State& state) {
  World world;
  auto& idle = world.CreateObject("O").AddComponent<Idle>();
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) idle.ScheduleCall("Hit", 0.001 * (i % 10));
    world.Step(0.02);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ScheduleAndFireCalls)->Arg(100000);

void InstantiateTemplate(benchmark::State& state) {
  World world;
  GameObject& tmpl = world.CreateObject("Tmpl", nullptr, false);
  for (int i = 1; i < state.range(0); ++i) world.CreateObject("Part", &tmpl).AddComponent<Idle>();
  for (auto _ : state) {
    GameObject& copy = world.Instantiate(tmpl, glm::vec3(0), glm::quat(1, 0, 0, 0));
    world.Destroy(copy);
    world.Step(0.0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(InstantiateTemplate)->Arg(1000);

void LoadExampleScene(benchmark::State& state) {
  auto library = std::make_shared<SceneLibrary>(CELLBREAK_SOURCE_DIR "/scenes");
  MemoryProgressStore store;
  World world({library, &store});
  for (auto _ : state) world.LoadSceneNow("Example");
}
BENCHMARK(LoadExampleScene);

void ParseExampleScene(benchmark::State& state) {
  for (auto _ : state) {
    SceneLibrary library(CELLBREAK_SOURCE_DIR "/scenes");
    benchmark::DoNotOptimize(library.Get("Example"));
  }
}
BENCHMARK(ParseExampleScene);

}  // namespace
}  // namespace cb
