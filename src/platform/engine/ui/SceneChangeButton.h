#pragma once
// Lets menu scene data load a scene by name from a button:
// onClick: [{target: /Back, call: SceneChangeButton.Load}].
#include <string>

#include "platform/runtime/Component.h"

namespace cb {

class SceneChangeButton : public Component {
  CB_COMPONENT(SceneChangeButton)
 public:
  std::string sceneName;

  // Loads `sceneName` at the end of the frame (an unknown name is a fault and the
  // running scene stays).
  void Load();

  static void Describe(ClassBuilder<SceneChangeButton>& b);
};

}  // namespace cb
