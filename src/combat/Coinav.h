#pragma once
// A coin collector: a "coin" object entering its volume takes its parent away,
// plays the collector's sound and shows the coin image for 2 s.
#include "platform/runtime/Component.h"

namespace cb {

class Coinav : public Component {
  CB_COMPONENT(Coinav)
 public:
  ObjectRef coin_img;

  void OnVolumeEnter(Collider& other) override;
  void img_false();

  static void Describe(ClassBuilder<Coinav>& b);
};

}  // namespace cb
