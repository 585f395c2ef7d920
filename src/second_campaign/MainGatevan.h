#pragma once
// On a vehicle: opens a main gate that it meets.
#include "platform/runtime/Component.h"

namespace cb {

class MainGatevan : public Component {
  CB_COMPONENT(MainGatevan)
 public:
  void OnVolumeEnter(Collider& other) override;

  static void Describe(ClassBuilder<MainGatevan>& b);
};

}  // namespace cb
