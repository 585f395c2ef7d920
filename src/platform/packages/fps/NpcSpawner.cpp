/*
 * Runs spawn rounds that reschedule themselves, starting on the first frame. Each round first
 * drops dead or vanished enemies from the living list, then fills at most one free place.
 */
#include "platform/packages/fps/NpcSpawner.h"

#include <algorithm>
#include <string>

#include "platform/packages/fps/NpcDamage.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"

namespace cb {

CB_DEFINE_COMPONENT(NpcSpawner)

void NpcSpawner::Describe(ClassBuilder<NpcSpawner>& b) {
  b.Field("enemy", &NpcSpawner::enemy)
      .Field("points", &NpcSpawner::points)
      .Field("parent", &NpcSpawner::parent)
      .Field("interval", &NpcSpawner::interval)
      .Field("maxAlive", &NpcSpawner::maxAlive)
      .Field("corpseTime", &NpcSpawner::corpseTime);
  b.Method("Spawn", &NpcSpawner::Spawn);
}

void NpcSpawner::OnFirstFrame() { Spawn(); }

void NpcSpawner::Spawn() {
  // A round every frame (or faster) would flood the scene: refused as bad data.
  if (!(interval > 0.0f)) throw SceneDataFault("interval", "must be above 0 seconds");
  std::erase_if(alive_, [&](const ObjectRef& ref) {
    GameObject* object = ref.Get();
    // The enemy's object no longer exists, so its place is free.
    if (object == nullptr) return true;
    const NpcDamage* damage = object->GetComponent<NpcDamage>();
    if (damage == nullptr || !damage->dead) return false;
    // The body stays for corpseTime, but leaving the list now frees its place in this same round.
    world().Destroy(*object, std::max(0.0f, corpseTime));
    return true;
  });
  if (Alive() < maxAlive) {
    // With 3 points, the fifth enemy (spawned_ is 4) goes to index 1. The minimum of 1 avoids a
    // division by zero on an empty list.
    const GameObject& point = Req(points, static_cast<std::size_t>(spawned_) % std::max<std::size_t>(points.size(), 1));
    GameObject& copy = world().Instantiate(Req(enemy), point, parent.Get());
    ++spawned_;
    // Numbered in spawn order, so that every enemy of the run can be named.
    copy.name = Req(enemy).name + " " + std::to_string(spawned_);
    copy.SetActive(true);
    alive_.push_back(&copy);
  }
  // Scheduled even when no place was free, so later deaths are noticed.
  ScheduleCall(&NpcSpawner::Spawn, interval);
}

}  // namespace cb
