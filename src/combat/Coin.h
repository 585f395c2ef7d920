#pragma once
// A coin volume: the player entering it shows the coin image for 2 s. Feedback
// only: nothing is counted or stored.
#include "platform/runtime/Component.h"

namespace cb {

class Coin : public Component {
  CB_COMPONENT(Coin)
 public:
  ObjectRef coin_img;

  void OnVolumeEnter(Collider& other) override;
  void img_false();

  static void Describe(ClassBuilder<Coin>& b);
};

}  // namespace cb
