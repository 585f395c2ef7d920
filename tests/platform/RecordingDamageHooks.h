/*
 * Lets a test check the order of damage callbacks and sounds in a single list of text lines.
 * InstallRecordingHooks hands a RecordingDamageHooks to the world and points the world's trace at
 * the same HookLog, so hook lines and Sound or Fault lines interleave as they happen. The test
 * then steers the hooks' answers through the flags and clips on the returned reference.
 */
#pragma once
// Damage hooks for tests: each call is written to a shared log (with the state the
// hook saw), and each hook can be told to veto, take over or replace.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/packages/fps/DamageHooks.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/runtime/World.h"

namespace cb::test {

struct HookLog {
  std::vector<std::string> lines;
};

class RecordingDamageHooks : public DamageHooks {
 public:
  explicit RecordingDamageHooks(std::shared_ptr<HookLog> log) : log_(std::move(log)) {}

  bool vetoDamage = false;
  bool takeOverDeath = false;
  // Left unset, the chosen clip is passed through. A set value is returned even when it holds an
  // empty AudioClip.
  std::optional<AudioClip> painClip;
  std::optional<AudioClip> deathClip;

  bool EnemyDamageStart(NpcDamage& enemy, float amount) override {
    Note("EnemyDamageStart " + Num(amount) + " hp=" + Num(enemy.hitPoints));
    // False is the veto. The line is noted first, so a vetoed hit still appears in the log.
    return !vetoDamage;
  }
  bool EnemyDamageApplied(NpcDamage& enemy, float amount) override {
    Note("EnemyDamageApplied " + Num(amount) + " hp=" + Num(enemy.hitPoints));
    return takeOverDeath;
  }
  void EnemyRagdollDeath(NpcDamage& enemy) override {
    Note(std::string("EnemyRagdollDeath dead=") + (enemy.dead ? "1" : "0"));
  }
  AudioClip PlayerPainClip(FPSPlayer&, PainKind kind, const AudioClip& chosen) override {
    Note(std::string("PlayerPainClip ") + (kind == PainKind::Heavy ? "heavy " : "light ") + chosen.name);
    return painClip ? *painClip : chosen;
  }
  void PlayerDeathStart(FPSPlayer& player) override { Note("PlayerDeathStart health=" + Num(player.health)); }
  AudioClip PlayerDeathClip(FPSPlayer&, const AudioClip& chosen) override {
    Note("PlayerDeathClip " + chosen.name);
    return deathClip ? *deathClip : chosen;
  }
  void LevelFadeOutEnd(FPSPlayer& player) override { Note("LevelFadeOutEnd opacity=" + Num(player.FadeOpacity())); }

 private:
  static std::string Num(float v) {
    std::string s = std::to_string(v);
    // to_string writes six decimals, so 12.5 arrives as 12.500000 and leaves as 12.5. For 100 the
    // trimming stops at the point, giving "100.", and the next line removes the point.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  void Note(std::string line) { log_->lines.push_back(std::move(line)); }
  std::shared_ptr<HookLog> log_;
};

// Installs recording hooks on the world and writes the world's sounds into the same log.
inline RecordingDamageHooks& InstallRecordingHooks(World& world, const std::shared_ptr<HookLog>& log) {
  auto hooks = std::make_unique<RecordingDamageHooks>(log);
  // Must be taken before the move below, which leaves hooks null. It is valid only as long as the
  // installed object lives.
  RecordingDamageHooks& ref = *hooks;
  DamageHooks::Install(world, std::move(hooks));
  world.SetTraceSink([log](const TraceEvent& e) {
    if (e.kind == TraceKind::Sound) log->lines.push_back("Sound " + e.text);
    if (e.kind == TraceKind::Fault) log->lines.push_back("Fault " + e.text);
  });
  return ref;
}

}  // namespace cb::test
