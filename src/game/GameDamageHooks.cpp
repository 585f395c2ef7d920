#include "game/GameDamageHooks.h"

#include <memory>

namespace cb {

void GameDamageHooks::InstallInto(World& world) { Install(world, std::make_unique<GameDamageHooks>()); }

}  // namespace cb
