/*
 * Shows an image object when a collider tagged "Player" enters, and schedules img_false to hide it
 * again; other tags are ignored before anything is touched.
 */
#include "combat/Coin.h"

#include "platform/engine/physics/Collider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Coin)

void Coin::Describe(ClassBuilder<Coin>& b) {
  b.Field("coin_img", &Coin::coin_img);
  b.Method("img_false", &Coin::img_false);
}

void Coin::OnVolumeEnter(Collider& other) {
  if (other.gameObject().tag != "Player") return;
  Req(coin_img).SetActive(true);
  ScheduleCall(&Coin::img_false, 2.0);
}

void Coin::img_false() { Req(coin_img).SetActive(false); }

}  // namespace cb
