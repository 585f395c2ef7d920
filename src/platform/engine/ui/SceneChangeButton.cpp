/*
 * Passes the scene name to the world to load, and reports an empty name against its own field, so
 * the fault points at the scene data.
 */
#include "platform/engine/ui/SceneChangeButton.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(SceneChangeButton)

void SceneChangeButton::Describe(ClassBuilder<SceneChangeButton>& b) {
  b.Field("sceneName", &SceneChangeButton::sceneName);
  b.Method("Load", &SceneChangeButton::Load);
}

void SceneChangeButton::Load() {
  if (sceneName.empty()) FailField(&sceneName, "no scene name");
  world().LoadScene(sceneName);
}

}  // namespace cb
