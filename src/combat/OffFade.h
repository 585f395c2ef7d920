#pragma once
// An effect that hides its own object 4 s after every activation; a later
// activation does not put off an earlier hide.
#include "platform/runtime/Component.h"

namespace cb {

class OffFade : public Component {
  CB_COMPONENT(OffFade)
 public:
  static constexpr double kDelay = 4.0;

  void OnActivated() override;
  void offfnow();

  static void Describe(ClassBuilder<OffFade>& b);
};

}  // namespace cb
