#pragma once
// The game's damage hooks, installed into every world the game runs. They sit
// above both campaigns because an enemy kill raises both campaigns' kill counters
// and the shooting range's count, and the player's death ends a prison level (or
// fails the range).
#include "platform/packages/fps/DamageHooks.h"

namespace cb {

class World;

class GameDamageHooks : public DamageHooks {
 public:
  // Installs the game's hooks into `world`; every world the runner makes gets them
  // here (they stay across scene loads).
  static void InstallInto(World& world);

  // A hit on an enemy that is already dead, or that ignores damage (`one_time`), is
  // dropped before it lowers anything.
  bool EnemyDamageStart(NpcDamage& enemy, float amount) override;
  // The health bar follows the hit points; at 0 the enemy dies the game's way:
  // bar holder hidden, marker gone, companion dropped, both kill counters raised,
  // and police enemies die the fighters' way instead of the package's.
  bool EnemyDamageApplied(NpcDamage& enemy, float amount) override;
  void EnemyRagdollDeath(NpcDamage& enemy) override;
  // The girl level has its own pain and death voices.
  AudioClip PlayerPainClip(FPSPlayer& player, PainKind kind, const AudioClip& chosen) override;
  void PlayerDeathStart(FPSPlayer& player) override;
  AudioClip PlayerDeathClip(FPSPlayer& player, const AudioClip& chosen) override;
  // Dying wins prison level 17 (index 16) in modes 0, 3, 4 and 5 and fails every
  // other prison level.
  void LevelFadeOutEnd(FPSPlayer& player) override;
};

}  // namespace cb
