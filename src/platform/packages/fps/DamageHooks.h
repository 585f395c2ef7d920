#pragma once
// The game's hook points inside the first-person package's damage and death
// operations. The package calls these at fixed points; game code installs its own
// implementation per world. The base class does nothing and lets every operation
// run the package's own way.
#include <memory>

#include "platform/scene/AssetNames.h"

namespace cb {

class FPSPlayer;
class NpcDamage;
class World;

class DamageHooks {
 public:
  enum class PainKind { Light, Heavy };

  virtual ~DamageHooks() = default;

  // Enemy damage, before anything else. Returning false ignores the hit entirely.
  virtual bool EnemyDamageStart(NpcDamage& /*enemy*/, float /*amount*/) { return true; }
  // Enemy damage, right after the package lowered the hit points. Returning true
  // means the game ran the enemy's death itself: the package's own death does not run.
  virtual bool EnemyDamageApplied(NpcDamage& /*enemy*/, float /*amount*/) { return false; }
  // At the start of an enemy's ragdoll death (not called for animated deaths).
  virtual void EnemyRagdollDeath(NpcDamage& /*enemy*/) {}
  // Where the player package picked the pain clip for a heavy or light hit (never
  // for drowning); the returned clip is played instead.
  virtual AudioClip PlayerPainClip(FPSPlayer& /*player*/, PainKind /*kind*/, const AudioClip& chosen) { return chosen; }
  // At the start of the player's death (drowning included).
  virtual void PlayerDeathStart(FPSPlayer& /*player*/) {}
  // Where the player package picked its death clip (never for drowning).
  virtual AudioClip PlayerDeathClip(FPSPlayer& /*player*/, const AudioClip& chosen) { return chosen; }
  // The level fade-out started by the player's death reached full opacity.
  virtual void LevelFadeOutEnd(FPSPlayer& /*player*/) {}

  // Installs the hooks of a world (replacing earlier ones; null restores the
  // do-nothing default). They stay installed across scene loads.
  static void Install(World& world, std::unique_ptr<DamageHooks> hooks);
  // The hooks of a world, kept alive for the caller while it runs them (a hook
  // may install others).
  static std::shared_ptr<DamageHooks> For(World& world);
};

}  // namespace cb
