/*
 * Connects the first-person package's damage events to the game's own rules. An enemy hit passes
 * EnemyDamageStart, then EnemyDamageApplied updates the bar and, at 0 hit points, runs the death
 * steps; the value it returns says whether the death was handled here. The player hooks pick
 * voices and end the level, reading mode and level from the progress store at the time of the
 * call.
 */
#include "game/GameDamageHooks.h"

#include <memory>

#include "combat/HealthManager_AA.h"
#include "combat/ShootingRangeLink.h"
#include "core/ProgressKeys.h"
#include "platform/engine/minimap/Minimap.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Image.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/runtime/Sequence.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "prison_campaign/LevelManagerMasterFirst.h"
#include "second_campaign/LevelManagerMaster.h"

namespace cb {

namespace {
// 200 hit points fill the bar whatever the enemy started with.
constexpr float kBarHitPoints = 200.0f;
constexpr double kCompanionDropDelay = 1.2;
constexpr double kCompanionFallTime = 0.5;
constexpr int kGirlMode = modes::kMode3;
constexpr int kDeathWinsLevel = 16;
constexpr const char* kHook = "ApplyDamage";

// True just for mode 3 at level index 16. This is narrower than the winning test in
// LevelFadeOutEnd: in mode 4 at index 16 a death still wins, but the chosen clips are kept.
bool GirlLevel(World& world) {
  const ProgressStore& store = world.Store();
  return store.ReadInt(keys::kMyMode) == kGirlMode && store.ReadInt(keys::kMyCurrentLevelFirst) == kDeathWinsLevel;
}

// Raises both campaigns' counters, so the caller need not know which campaign is running.
void CountKill() {
  LevelManagerMasterFirst::KilledCounter = LevelManagerMasterFirst::KilledCounter.Get() + 1;
  LevelManagerMaster::KilledCounter = LevelManagerMaster::KilledCounter.Get() + 1;
}

// The companion body falls for a moment, then holds still where it landed.
Sequence CompanionDrop(ObjectRef body) {
  co_await WaitSeconds{kCompanionDropDelay};
  // The body is looked up again after each wait because it may have been destroyed meanwhile. It
  // starts to fall 1.2 s after the death and is frozen at 1.7 s.
  Rigidbody* rigid = body.Get() ? body.Get()->GetComponent<Rigidbody>() : nullptr;
  if (!rigid) co_return;
  rigid->isKinematic = false;
  co_await WaitSeconds{kCompanionFallTime};
  if (Rigidbody* still = body.Get() ? body.Get()->GetComponent<Rigidbody>() : nullptr) still->isKinematic = true;
}

// The health bar's image and its holder (the image's grandparent), or a report
// naming what the scene lacks.
Image* HealthBar(NpcDamage& enemy) {
  GameObject* bar = enemy.MyHealth.Get();
  // Returns nullptr so that a failed check can report and leave HealthBar in one statement.
  auto report = [&](const std::string& what) {
    enemy.world().ReportFault(enemy, kHook, "MyHealth", what);
    return nullptr;
  };
  if (!bar) return report("reference is empty: every enemy carries its health bar");
  Image* image = bar->GetComponent<Image>();
  if (!image) return report("object " + bar->Path() + " has no Image (the bar's fill)");
  // EnemyDamageApplied follows Parent() twice without a check of its own and relies on this one.
  if (!bar->Parent() || !bar->Parent()->Parent())
    return report("object " + bar->Path() + " needs two ancestors: its grandparent holds the bar");
  return image;
}
}  // namespace

void GameDamageHooks::InstallInto(World& world) { Install(world, std::make_unique<GameDamageHooks>()); }

bool GameDamageHooks::EnemyDamageStart(NpcDamage& enemy, float /*amount*/) {
  // Refusing hits at 0 hit points also keeps the death steps from running twice and counting one
  // kill again.
  return !enemy.one_time && enemy.hitPoints > 0.0f;
}

bool GameDamageHooks::EnemyDamageApplied(NpcDamage& enemy, float /*amount*/) {
  Image* bar = HealthBar(enemy);
  // With 50 hit points left the fill is 50 / 200 = 0.25, even for an enemy that started with 100.
  if (bar) bar->SetFillAmount(enemy.hitPoints / kBarHitPoints);
  if (enemy.hitPoints > 0.0f) return false;

  // A missing bar is reported above; the enemy dies all the same.
  if (bar) bar->gameObject().Parent()->Parent()->SetActive(false);
  Minimap::RemoveMarkerOf(enemy.gameObject());
  if (enemy.Doc) {
    if (enemy.MyDocPlayer.Get() && enemy.MyDocPlayer.Get()->GetComponent<Rigidbody>())
      enemy.StartSequence(CompanionDrop(enemy.MyDocPlayer));
    else
      enemy.world().ReportFault(enemy, kHook, "MyDocPlayer", "a Doc enemy needs its companion body with a Rigidbody");
  }
  if (enemy.MyPolice) {
    // The fighter's health sits on the enemy's own object. When it is absent, the fault is
    // reported and control falls through to the ordinary death below.
    if (auto* fighter = enemy.GetComponent<HealthManager_AA>()) {
      fighter->Die();
      CountKill();
      return true;  // the fighter's death, not the package's
    }
    enemy.world().ReportFault(enemy, kHook, "MyPolice",
                              "a MyPolice enemy needs a HealthManager_AA; it dies the package's way");
  }
  // Reached when the fighter branch did not return, so a kill is counted once on either path.
  CountKill();
  return false;
}

void GameDamageHooks::EnemyRagdollDeath(NpcDamage& enemy) {
  // Running() is null outside the shooting range, and then just the marker is removed.
  if (ShootingRangeLink* range = ShootingRangeLink::Running()) range->CountRagdollKill();
  Minimap::RemoveMarkerOf(enemy.gameObject());
}

AudioClip GameDamageHooks::PlayerPainClip(FPSPlayer& player, PainKind /*kind*/, const AudioClip& chosen) {
  return GirlLevel(player.world()) ? player.painGirl : chosen;
}

void GameDamageHooks::PlayerDeathStart(FPSPlayer& /*player*/) {
  if (ShootingRangeLink* range = ShootingRangeLink::Running()) range->PlayerDied();
}

AudioClip GameDamageHooks::PlayerDeathClip(FPSPlayer& player, const AudioClip& chosen) {
  return GirlLevel(player.world()) ? player.girldie : chosen;
}

void GameDamageHooks::LevelFadeOutEnd(FPSPlayer& player) {
  LevelManagerMasterFirst* manager = LevelManagerMasterFirst::ins.Get();
  // Without a prison level manager in the scene there is no level to win or fail here.
  if (!manager) return;
  const ProgressStore& store = player.world().Store();
  const int mode = store.ReadInt(keys::kMyMode);
  const bool winningMode =
      mode == modes::kMode0 || mode == modes::kMode3 || mode == modes::kMode4 || mode == modes::kMode5;
  // Index 16 in mode 5 calls Success; index 15 in mode 5, or index 16 in mode 2, calls Failed.
  if (winningMode && store.ReadInt(keys::kMyCurrentLevelFirst) == kDeathWinsLevel) manager->Success();
  else manager->Failed();
}

}  // namespace cb
