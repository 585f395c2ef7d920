/*
 * Reacts to a "coin" object entering the collector's volume: it shows an image, plays the
 * AudioSource on its own object and deactivates the coin's parent. img_false, scheduled last,
 * hides the image again.
 */
#include "combat/Coinav.h"

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/Collider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Coinav)

void Coinav::Describe(ClassBuilder<Coinav>& b) {
  b.Field("coin_img", &Coinav::coin_img);
  b.Method("img_false", &Coinav::img_false);
}

void Coinav::OnVolumeEnter(Collider& other) {
  GameObject& coin = other.gameObject();
  if (coin.tag != "coin") return;
  Req(coin_img).SetActive(true);
  auto* source = GetComponent<AudioSource>();
  // Thrown before the coin's parent is deactivated, so a collector without sound never takes a
  // coin away.
  if (!source) throw SceneDataFault("", "the coin collector " + gameObject().Path() + " has no AudioSource");
  source->Play();
  // A coin without a parent has nothing to take away.
  if (GameObject* holder = coin.Parent()) holder->SetActive(false);
  ScheduleCall(&Coinav::img_false, 2.0);
}

void Coinav::img_false() { Req(coin_img).SetActive(false); }

}  // namespace cb
