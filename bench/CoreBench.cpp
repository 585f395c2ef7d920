// The runtime core: the frame loop, scheduled calls, instantiation and scene loads.
#include <benchmark/benchmark.h>

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"

namespace cb {
namespace {

// The empty OnFrame override gives each frame a hook to call that does no work, so the rows
// measure the dispatch alone.
class Idle : public Component {
  CB_COMPONENT(Idle)
 public:
  int hits = 0;
  void OnFrame() override {}
  void Hit() { ++hits; }
  // Registers Hit under the name that the ScheduleCall rows below pass as a string.
  static void Describe(ClassBuilder<Idle>& b);
};
CB_DEFINE_COMPONENT(Idle)

void Idle::Describe(ClassBuilder<Idle>& b) { b.Method("Hit", &Idle::Hit); }

void FrameWithIdleComponents(benchmark::State& state) {
  World world;
  for (int i = 0; i < state.range(0); ++i) world.CreateObject("O").AddComponent<Idle>();
  // One step before the timed loop keeps whatever only the first frame does out of the figures.
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithIdleComponents)->Arg(10000);

// Components that override no frame hook: the frame should not pay for them.
class Plain : public Component {
  CB_COMPONENT(Plain)
};
CB_DEFINE_COMPONENT(Plain)

void FrameWithHooklessComponents(benchmark::State& state) {
  World world;
  for (int i = 0; i < state.range(0); ++i) world.CreateObject("O").AddComponent<Plain>();
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  // Complexity() fits the times at 1000, 10000 and 100000 components against this count, so a cost
  // that grows with them shows in the fit.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(FrameWithHooklessComponents)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// The cost of OnFrame per component, among many.
void OnFramePerComponent(benchmark::State& state) {
  World world;
  for (int i = 0; i < state.range(0); ++i) world.CreateObject("O").AddComponent<Idle>();
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(OnFramePerComponent)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

class Waiter : public Component {
  CB_COMPONENT(Waiter)
 public:
  // 1e6 s is 60 million frames of 1/60 s, so the sequences stay asleep throughout any shorter run.
  Sequence WaitLong() { co_await WaitSeconds{1e6}; }
};
CB_DEFINE_COMPONENT(Waiter)

// Sequences in a long wait: a frame should not look at them.
void FrameWithWaitingSequences(benchmark::State& state) {
  World world;
  auto& waiter = world.CreateObject("O").AddComponent<Waiter>();
  for (int i = 0; i < state.range(0); ++i) waiter.StartSequence(waiter.WaitLong());
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(FrameWithWaitingSequences)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Sequences waking every frame, one frame wait each.
class Ticker : public Component {
  CB_COMPONENT(Ticker)
 public:
  // Never finishes, so the number of sequences to wake stays the same from frame to frame.
  Sequence Tick() {
    while (true) co_await WaitFrame{};
  }
};
CB_DEFINE_COMPONENT(Ticker)

void FrameWithTickingSequences(benchmark::State& state) {
  World world;
  auto& ticker = world.CreateObject("O").AddComponent<Ticker>();
  for (int i = 0; i < state.range(0); ++i) ticker.StartSequence(ticker.Tick());
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithTickingSequences)->Arg(10000);

// The first call falls due after 1000 s, or 60,000 frames, and the others follow 1 s apart, so at
// least 59 frames in 60 fire none and mostly carry the waiting calls.
void FrameWithPendingCalls(benchmark::State& state) {
  World world;
  auto& idle = world.CreateObject("O").AddComponent<Idle>();
  for (int i = 0; i < state.range(0); ++i) idle.ScheduleCall("Hit", 1000.0 + i);
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
}
BENCHMARK(FrameWithPendingCalls)->Arg(100000);

// Delays run from 0 to 9 ms, so many calls share a due time: i = 23 gives 3 ms. The 20 ms step
// outlasts the longest delay, so each pass fires its own calls and the queue doesn't grow between
// passes.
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
  // Starts at 1 because the template's root counts as an object: an argument of 1000 means the
  // root and 999 parts.
  for (int i = 1; i < state.range(0); ++i) world.CreateObject("Part", &tmpl).AddComponent<Idle>();
  for (auto _ : state) {
    // glm::quat takes w first, so this is the identity rotation.
    GameObject& copy = world.Instantiate(tmpl, glm::vec3(0), glm::quat(1, 0, 0, 0));
    world.Destroy(copy);
    // A step of 0 s runs a frame without moving game time; the destruction and this frame are part
    // of the measured time.
    world.Step(0.0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(InstantiateTemplate)->Arg(1000);

void LoadExampleScene(benchmark::State& state) {
  auto library = std::make_shared<SceneLibrary>(CELLBREAK_SOURCE_DIR "/scenes");
  MemoryProgressStore store;
  // The world is given the store's address, so the store is declared first and outlives it.
  World world({library, &store});
  for (auto _ : state) world.LoadSceneNow("Example");
}
BENCHMARK(LoadExampleScene);

void ParseExampleScene(benchmark::State& state) {
  for (auto _ : state) {
    // A new library in each pass makes Get read the files again; one kept outside the loop could
    // answer from its earlier reading.
    SceneLibrary library(CELLBREAK_SOURCE_DIR "/scenes");
    benchmark::DoNotOptimize(library.Get("Example"));
  }
}
BENCHMARK(ParseExampleScene)->UseRealTime();

}  // namespace
}  // namespace cb
