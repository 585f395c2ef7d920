#pragma once
// Two handlers for the events of a scene animation: the girl's victory pose and a
// burst of particles.
#include "platform/runtime/Component.h"

namespace cb {

class GlassUp : public Component {
  CB_COMPONENT(GlassUp)
 public:
  ObjectRef girl;  // with an Animator
  ObjectRef particless;

  void Girlvictory();
  void Patics();

  static void Describe(ClassBuilder<GlassUp>& b);
};

}  // namespace cb
