/*
 * Runs the player's health from hit to death. Ordinary hits and drowning both record their source
 * first and then go through TakeHealth, which either plays a pain voice or calls Die. Die marks
 * the player dead once, plays the death voice and starts the fade-out as a sequence that runs over
 * later frames. The game's hooks may replace the voices, except the drowning ones, and are told
 * when death starts and when the fade is complete.
 */
#include "platform/packages/fps/FPSPlayer.h"

#include <algorithm>

#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Image.h"
#include "platform/packages/fps/DamageHooks.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(FPSPlayer)

void FPSPlayer::Describe(ClassBuilder<FPSPlayer>& b) {
  b.Field("maxHealth", &FPSPlayer::maxHealth)
      .Field("health", &FPSPlayer::health)
      .Field("heavyPainDamage", &FPSPlayer::heavyPainDamage)
      .Field("drownDamage", &FPSPlayer::drownDamage)
      .Field("painLight", &FPSPlayer::painLight)
      .Field("painHeavy", &FPSPlayer::painHeavy)
      .Field("painDrown", &FPSPlayer::painDrown)
      .Field("deathClip", &FPSPlayer::deathClip)
      .Field("drownDeath", &FPSPlayer::drownDeath)
      .Field("painGirl", &FPSPlayer::painGirl)
      .Field("girldie", &FPSPlayer::girldie)
      .Field("voice", &FPSPlayer::voice)
      .Field("fadeObject", &FPSPlayer::fadeObject)
      .Field("fadeImage", &FPSPlayer::fadeImage)
      .Field("fadeLength", &FPSPlayer::fadeLength)
      .Field("onFadeOutEnd", &FPSPlayer::onFadeOutEnd)
      .Field("dead", &FPSPlayer::dead);
  b.Method("ApplyDamage", &FPSPlayer::Damage).Method("Die", &FPSPlayer::Die).Method("Drown", &FPSPlayer::Drown);
}

void FPSPlayer::ApplyDamage(float amount, GameObject* attacker, bool melee) {
  // Written as a negated comparison so that a NaN amount is refused as well.
  if (dead || !(amount > 0.0f)) return;
  lastAttacker_ = attacker;
  lastHitMelee_ = melee;
  TakeHealth(amount, false);
}

void FPSPlayer::Drown() {
  if (dead || !(drownDamage > 0.0f)) return;
  // Drowning has no attacker, so the record of an earlier hit must not survive it.
  lastAttacker_.Reset();
  lastHitMelee_ = false;
  TakeHealth(drownDamage, true);
}

void FPSPlayer::TakeHealth(float amount, bool drowning) {
  health = std::max(0.0f, health - amount);
  if (health <= 0.0f) {
    // Set before Die, which chooses the death voice by it.
    drowned_ = drowning;
    Die();
    return;
  }
  if (drowning) {
    PlayVoice(painDrown);
    return;
  }
  // With the default threshold of 30, a hit of 30 is heavy and one of 29 is light.
  const bool heavy = amount >= heavyPainDamage;
  const AudioClip chosen = heavy ? painHeavy : painLight;
  const auto hooks = DamageHooks::For(world());
  PlayVoice(hooks->PlayerPainClip(*this, heavy ? DamageHooks::PainKind::Heavy : DamageHooks::PainKind::Light, chosen));
}

void FPSPlayer::Die() {
  if (dead) return;
  // Marked before the hooks run, so a hook that calls Die or ApplyDamage again returns at once.
  dead = true;
  health = 0.0f;
  const auto hooks = DamageHooks::For(world());
  hooks->PlayerDeathStart(*this);
  PlayVoice(drowned_ ? drownDeath : hooks->PlayerDeathClip(*this, deathClip));
  StartSequence(FadeOut());
}

void FPSPlayer::PlayVoice(const AudioClip& clip) {
  if (clip.IsNull()) return;
  if (AudioSource* source = voice.Get()) {
    source->PlayOneShot(clip);
  } else if (AudioSource* own = GetComponent<AudioSource>()) {
    own->PlayOneShot(clip);
  } else {
    world().Service<Audio>().PlayClipAtPoint(clip, gameObject().Position());
  }
}

Image* FPSPlayer::FadeTarget() const {
  if (Image* image = fadeImage.Get()) return image;
  if (GameObject* object = fadeObject.Get()) return object->GetComponent<Image>();
  return nullptr;
}

void FPSPlayer::SetFadeOpacity(float opacity) {
  fadeOpacity_ = opacity;
  if (Image* image = FadeTarget()) image->color.w = opacity;
}

Sequence FPSPlayer::FadeOut() {
  fading_ = true;
  fadeEnded_ = false;
  if (GameObject* object = fadeObject.Get()) object->SetActive(true);
  SetFadeOpacity(0.0f);
  // A negative length counts as 0, which skips the loop and goes straight to full opacity. With
  // 1.2 s and frames of 0.3 s the opacity goes 0.25, 0.5, 0.75, 1; the small tolerance in the loop
  // keeps rounding from costing a fifth frame.
  const double length = std::max(0.0f, fadeLength);
  double elapsed = 0.0;
  // One step per frame on scaled time: at time scale 0 the fade stands still.
  while (elapsed + 1e-6 < length) {
    co_await WaitFrame{};
    elapsed += world().Time().delta;
    SetFadeOpacity(length > 0.0 ? static_cast<float>(std::min(1.0, elapsed / length)) : 1.0f);
  }
  SetFadeOpacity(1.0f);
  // The state changes before the hook and the wired calls, so they already see the fade as ended.
  fading_ = false;
  fadeEnded_ = true;
  DamageHooks::For(world())->LevelFadeOutEnd(*this);
  const std::vector<Wiring> calls = onFadeOutEnd;  // a call may change the list
  for (const Wiring& call : calls) call.Invoke();
  co_await WaitSeconds{1.0};
  // Only the object is hidden; the recorded opacity stays at 1.
  if (GameObject* object = fadeObject.Get()) object->SetActive(false);
}

}  // namespace cb
