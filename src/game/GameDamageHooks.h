#pragma once
// The game's damage hooks, installed into every world the game runs. They sit
// above both campaigns because the game's answers to damage and death reach both
// campaigns' kill counters and the shooting range. None is overridden yet: every
// operation runs the first-person package's own way.
#include "platform/packages/fps/DamageHooks.h"

namespace cb {

class World;

class GameDamageHooks : public DamageHooks {
 public:
  // Installs the game's hooks into `world`; every world the runner makes gets them
  // here (they stay across scene loads).
  static void InstallInto(World& world);
};

}  // namespace cb
