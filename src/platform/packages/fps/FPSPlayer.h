#pragma once
// The first-person player character: health, the damage operation, pain and death
// voices, death, and the level fade-out that its death starts.
#include <string>
#include <vector>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Image.h"
#include "platform/reflect/Wiring.h"
#include "platform/runtime/Component.h"
#include "platform/scene/AssetNames.h"

namespace cb {

class FPSPlayer : public Component {
  CB_COMPONENT(FPSPlayer)
 public:
  float maxHealth = 100.0f;
  float health = 100.0f;
  // A hit of at least this much plays the heavy pain, a smaller one the light pain.
  float heavyPainDamage = 30.0f;
  // What one call of Drown() costs.
  float drownDamage = 10.0f;
  AudioClip painLight;
  AudioClip painHeavy;
  AudioClip painDrown;
  AudioClip deathClip;
  AudioClip drownDeath;
  AudioClip painGirl;  // the game's own voices, chosen by its hooks
  AudioClip girldie;
  Ref<AudioSource> voice;  // optional: else the audio source on this object, else a clip at the player's position
  ObjectRef fadeObject;    // optional: shown when the fade starts, hidden 1 s after it ends
  Ref<Image> fadeImage;    // optional: else the image on fadeObject
  float fadeLength = 1.2f;
  // Calls wired in the scene, run in order when the fade-out reaches full
  // opacity (after the game's hook): how a scene ends its level on death.
  std::vector<Wiring> onFadeOutEnd;

  bool dead = false;

  // Takes `amount` of health (nothing when dead or amount <= 0) and plays the
  // pain voice, or dies when the health runs out.
  void ApplyDamage(float amount, GameObject* attacker = nullptr, bool melee = false);
  // One drowning hit of `drownDamage`, with the drowning voices.
  void Drown();
  // Dies now whatever the health (once).
  void Die();

  // What the last hit recorded.
  GameObject* LastAttacker() const { return lastAttacker_.Get(); }
  bool LastHitMelee() const { return lastHitMelee_; }
  bool DrownedToDeath() const { return dead && drowned_; }

  // The level fade-out: its opacity (0 to 1), whether it runs, whether it ended.
  float FadeOpacity() const { return fadeOpacity_; }
  bool Fading() const { return fading_; }
  bool FadeEnded() const { return fadeEnded_; }

  // Scene-facing forms of the operations (buttons, animation events).
  void Damage(float amount) { ApplyDamage(amount); }

  static void Describe(ClassBuilder<FPSPlayer>& b);

 private:
  void TakeHealth(float amount, bool drowning);
  void PlayVoice(const AudioClip& clip);
  Image* FadeTarget() const;
  void SetFadeOpacity(float opacity);
  Sequence FadeOut();

  ObjectRef lastAttacker_;
  bool lastHitMelee_ = false;
  bool drowned_ = false;
  bool fading_ = false;
  bool fadeEnded_ = false;
  float fadeOpacity_ = 0.0f;
};

}  // namespace cb
