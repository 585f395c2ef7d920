#include "combat/Coin.h"

#include "platform/engine/physics/Collider.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Coin)

void Coin::OnVolumeEnter(Collider& other) {
  if (other.gameObject().tag != "Player") return;
  Req(coin_img).SetActive(true);
  ScheduleCall("img_false", 2.0);
}

void Coin::img_false() { Req(coin_img).SetActive(false); }

}  // namespace cb
