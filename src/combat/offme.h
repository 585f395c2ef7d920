#pragma once
// An effect that hides its own object 1 s after every activation; a later
// activation does not put off an earlier hide.
#include "platform/runtime/Component.h"

namespace cb {

class offme : public Component {
  CB_COMPONENT(offme)
 public:
  static constexpr double kDelay = 1.0;

  void OnActivated() override;
  void offnow();

  static void Describe(ClassBuilder<offme>& b);
};

}  // namespace cb
