#include "platform/engine/ui/SceneChangeButton.h"

#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(SceneChangeButton)

void SceneChangeButton::Load() {
  if (sceneName.empty()) FailField(&sceneName, "no scene name");
  world().LoadScene(sceneName);
}

}  // namespace cb
