#pragma once
// Lets an animation event of the striking tool reach the running level events.
#include "platform/runtime/Component.h"

namespace cb {

class StoneBreak : public Component {
  CB_COMPONENT(StoneBreak)
 public:
  // The tool's hit: `cracker` on the running level events.
  void Stonesss();

  static void Describe(ClassBuilder<StoneBreak>& b);
};

}  // namespace cb
