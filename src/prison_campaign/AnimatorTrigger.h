#pragma once
// Sets a trigger on an animation controller when pressed: lets a scene button start
// an animation (the striking tool's swing), since a wired call carries no text
// argument for the controller's own trigger operation.
#include <string>

#include "platform/Animator.h"
#include "platform/Component.h"

namespace cb {

class AnimatorTrigger : public Component {
  CB_COMPONENT(AnimatorTrigger)
 public:
  Ref<Animator> animator;
  std::string trigger;

  void Set();

  static void Describe(ClassBuilder<AnimatorTrigger>& b) {
    b.Field("animator", &AnimatorTrigger::animator).Field("trigger", &AnimatorTrigger::trigger);
    b.Method("Set", &AnimatorTrigger::Set);
  }
};

}  // namespace cb
