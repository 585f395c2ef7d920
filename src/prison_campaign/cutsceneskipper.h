#pragma once
// The skip button of a cutscene scene.
#include "platform/runtime/Component.h"

namespace cb {

class cutsceneskipper : public Component {
  CB_COMPONENT(cutsceneskipper)
 public:
  // Loads "MainGamePlayFIRST"; leaves the time scale and the store alone.
  void skipcutscene();

  static void Describe(ClassBuilder<cutsceneskipper>& b);
};

}  // namespace cb
