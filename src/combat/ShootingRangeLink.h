#pragma once
// What the game's damage hooks need of a running shooting range: a ragdoll kill
// raises its count, the player's death fails it. The range sits in a campaign
// library below the hooks and fills this slot with itself when it starts (as the
// fighters' targets are filled), so that the hooks reach it without a campaign
// knowing another.
#include "platform/runtime/Component.h"

namespace cb {

class ShootingRangeLink {
 public:
  virtual ~ShootingRangeLink() = default;
  // A kill target died by ragdoll: the range's `enemycount` goes up by one.
  virtual void CountRagdollKill() = 0;
  // The player died in the range (its `Fail`).
  virtual void PlayerDied() = 0;

  // The range of the running scene, or null when none runs (the slot reads empty
  // once the range's object is gone with its scene).
  static ShootingRangeLink* Running() { return dynamic_cast<ShootingRangeLink*>(running.Get()); }
  // Filled by the range component (which derives from this class) at its start.
  static inline thread_local ComponentRef running;
};

}  // namespace cb
