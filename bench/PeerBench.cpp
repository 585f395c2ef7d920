// Rows that the comparison with another engine (bench/peers/) runs on both sides
// and the other files lack: an empty frame, ray casts among boxes (and how they
// grow with the boxes), trigger-volume overlaps, and loading the frozen gameplay
// scene whole. Each lays its objects out as the peer's program does.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"

namespace cb {
namespace {

constexpr double kFrame = 1.0 / 60;  // the peer runs at a fixed 60 frames and physics steps a second

// The frame's own cost: nothing in the world.
void EmptyFrame(benchmark::State& state) {
  World world;
  world.SetFixedStep(kFrame);
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(EmptyFrame);

// One ray of 20 m among boxes of 1 m on a square grid 3 m apart, from a random
// point of the grid in a random horizontal direction.
void CastAmongBoxes(benchmark::State& state, int boxes) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxes))));
  World world;
  for (int i = 0; i < boxes; ++i) {
    GameObject& o = world.CreateObject("Box");
    o.SetLocalPosition({static_cast<float>(i % side) * 3.0f - static_cast<float>(side) * 1.5f, 0.5f,
                        static_cast<float>(i / side) * 3.0f - static_cast<float>(side) * 1.5f});
    o.AddComponent<BoxCollider>();
  }
  const float half = std::sqrt(static_cast<float>(boxes)) * 1.5f;
  struct Ray {
    glm::vec3 origin, direction;
  };
  std::vector<Ray> rays(1024);
  for (Ray& r : rays) {
    r.origin = {world.RandomRange(-half, half), 0.5f, world.RandomRange(-half, half)};
    const float angle = world.RandomRange(0.0f, 6.2831853f);
    r.direction = {std::cos(angle), 0.0f, std::sin(angle)};
  }
  PhysicsWorld& physics = world.Service<PhysicsWorld>();
  std::size_t next = 0;
  long hits = 0;
  for (auto _ : state) {
    const Ray& r = rays[next++ % rays.size()];
    if (physics.Raycast(r.origin, r.direction, 20.0f)) ++hits;
  }
  state.SetComplexityN(boxes);
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(next, 1));
}

// A small scene's count: the row the peer comparison and the ray goal read.
void RaycastAmongFewBoxes(benchmark::State& state) { CastAmongBoxes(state, 100); }
BENCHMARK(RaycastAmongFewBoxes);

// How a ray's cost grows with the colliders of the world.
void RaycastAmongBoxes(benchmark::State& state) { CastAmongBoxes(state, static_cast<int>(state.range(0))); }
BENCHMARK(RaycastAmongBoxes)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// A sphere that its own physics step moves along x, wrapping round its row.
class BenchMover : public Component {
  CB_COMPONENT(BenchMover)
 public:
  Rigidbody* body = nullptr;
  float half = 30.0f;
  void OnPhysicsStep() override {
    glm::vec3 p = body->position();
    p.x += 0.1f;
    if (p.x > half) p.x -= 2.0f * half;
    body->MovePosition(p);
  }
};
CB_DEFINE_COMPONENT(BenchMover)

class BenchVolumeCounter : public Component {
  CB_COMPONENT(BenchVolumeCounter)
 public:
  long events = 0;
  void OnVolumeEnter(Collider&) override { ++events; }
  void OnVolumeExit(Collider&) override { ++events; }
};
CB_DEFINE_COMPONENT(BenchVolumeCounter)

// Trigger volumes of 4 x 2 x 4 m on a grid 6 m apart, and as many kinematic
// spheres moving along the rows through them; one frame with one physics step.
void VolumeOverlaps(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const float half = static_cast<float>(side) * 3.0f;
  World world;
  world.SetFixedStep(kFrame);
  std::vector<BenchVolumeCounter*> counters;
  for (int i = 0; i < count; ++i) {
    GameObject& o = world.CreateObject("Volume");
    o.SetLocalPosition(
        {static_cast<float>(i % side) * 6.0f - half + 3.0f, 1.0f, static_cast<float>(i / side) * 6.0f - half + 3.0f});
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {4, 2, 4};
    box.isTrigger = true;
    counters.push_back(&o.AddComponent<BenchVolumeCounter>());
  }
  for (int i = 0; i < count; ++i) {
    GameObject& o = world.CreateObject("Mover");
    o.SetLocalPosition(
        {static_cast<float>(i % side) * 6.0f - half + 1.0f, 1.0f, static_cast<float>(i / side) * 6.0f - half + 3.0f});
    o.AddComponent<SphereCollider>().radius = 0.5f;
    auto& body = o.AddComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    auto& mover = o.AddComponent<BenchMover>();
    mover.body = &body;
    mover.half = half;
  }
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
  long events = 0;
  for (const BenchVolumeCounter* c : counters) events += c->events;
  if (events == 0) state.SkipWithError("no volume saw a mover");
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(VolumeOverlaps)->Arg(100);

// The frozen gameplay scene (1,482 objects, templates included) read from a fresh library and built into
// a fresh world, its components' creation hooks included, then torn down.
void LoadFrozenGamePlay(benchmark::State& state) {
  MemoryProgressStore store;
  for (auto _ : state) {
    auto library = std::make_shared<SceneLibrary>(std::string(CELLBREAK_SOURCE_DIR) + "/bench/scenes");
    World world({library, &store});
    if (!world.LoadSceneNow("GamePlaykyn")) {
      state.SkipWithError("cannot load GamePlaykyn");
      return;
    }
  }
}
BENCHMARK(LoadFrozenGamePlay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cb
