#pragma once
// The first-person package's enemy spawner: keeps up to `maxAlive` living copies
// of an enemy template in play, placing a new one every `interval` seconds of
// scaled time at the next of its spawn points in turn, without end. A dead
// enemy's body is removed `corpseTime` seconds after the spawner sees it dead.
// Copies are named after the template and their spawn number ("Enemy 1", ...).
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class NpcSpawner : public Component {
  CB_COMPONENT(NpcSpawner)
 public:
  ObjectRef enemy;                // template carrying an NpcDamage
  std::vector<ObjectRef> points;  // placements, used in turn
  ObjectRef parent;               // optional: the copies' parent
  float interval = 3.0f;          // seconds between two spawns
  int maxAlive = 3;               // living enemies at once
  float corpseTime = 5.0f;        // seconds a dead body stays

  void OnFirstFrame() override;
  // One spawn round: clears the dead, places one enemy when there is room, and
  // schedules the next round.
  void Spawn();

  int Spawned() const { return spawned_; }
  int Alive() const { return static_cast<int>(alive_.size()); }

  static void Describe(ClassBuilder<NpcSpawner>& b);

 private:
  std::vector<ObjectRef> alive_;
  int spawned_ = 0;
};

}  // namespace cb
