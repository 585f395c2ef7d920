// The cost of one physics step of a busy scene: moving bodies, trigger volumes and
// the ray casts that traffic and stoppers make every step, and how it grows with
// the number of bodies at a constant crowd density.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {
namespace {

// Keeps the crowd inside its square and casts the step's rays, as traffic does.
class BenchTraffic : public Component {
  CB_COMPONENT(BenchTraffic)
 public:
  std::vector<Ref<Rigidbody>> bodies;
  float half = 10.0f;
  int rays = 1000;
  long hits = 0;

  void OnPhysicsStep() override {
    for (const Ref<Rigidbody>& ref : bodies) {
      Rigidbody* b = ref.Get();
      const glm::vec3 p = b->position();
      if (std::abs(p.x) > half && p.x * b->velocity.x > 0.0f) b->velocity.x = -b->velocity.x;
      if (std::abs(p.z) > half && p.z * b->velocity.z > 0.0f) b->velocity.z = -b->velocity.z;
    }
    PhysicsWorld& physics = world().Service<PhysicsWorld>();
    for (int i = 0; i < rays; ++i) {
      Rigidbody* b = bodies[static_cast<std::size_t>(i) % bodies.size()].Get();
      const glm::vec3 ahead = glm::length(b->velocity) > 0.0f ? b->velocity : glm::vec3(0, 0, 1);
      if (physics.Raycast(b->position(), ahead, 5.0f)) ++hits;
    }
  }
};
CB_DEFINE_COMPONENT(BenchTraffic)

void BM_PhysicsStep(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  constexpr int kVolumes = 200;
  World world;
  // About one body per 9 square metres, whatever the crowd's size.
  const float half = std::sqrt(static_cast<float>(bodies)) * 1.5f;
  GameObject& manager = world.CreateObject("Traffic");
  auto& traffic = manager.AddComponent<BenchTraffic>();
  traffic.half = half;
  for (int i = 0; i < bodies; ++i) {
    GameObject& o = world.CreateObject("Car");
    o.SetLocalPosition({world.RandomRange(-half, half), 0.5f, world.RandomRange(-half, half)});
    o.AddComponent<SphereCollider>().radius = 0.5f;
    auto& rb = o.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.velocity = {world.RandomRange(-3.0f, 3.0f), 0.0f, world.RandomRange(-3.0f, 3.0f)};
    traffic.bodies.emplace_back(&rb);
  }
  for (int i = 0; i < kVolumes; ++i) {
    GameObject& o = world.CreateObject("Volume");
    o.SetLocalPosition({world.RandomRange(-half, half), 1.0f, world.RandomRange(-half, half)});
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {4, 2, 4};
    box.isTrigger = true;
  }
  GameObject& ground = world.CreateObject("Ground");
  ground.SetLocalPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().size = {2 * half + 10, 1, 2 * half + 10};

  for (int i = 0; i < 5; ++i) world.Step(0.02);
  traffic.hits = 0;
  for (auto _ : state) world.Step(0.02);  // one physics step per frame
  state.SetComplexityN(bodies);
  state.counters["overlaps"] = static_cast<double>(world.Service<PhysicsWorld>().VolumeOverlapCount());
  state.counters["rayHitsPerStep"] = static_cast<double>(traffic.hits) /
                                     static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

BENCHMARK(BM_PhysicsStep)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
}  // namespace cb
