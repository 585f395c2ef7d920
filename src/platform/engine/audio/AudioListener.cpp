#include "platform/engine/audio/AudioListener.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(AudioListener)

AudioListener* AudioListener::Active(const World& world) {
  for (GameObject* o : world.AllObjects()) {
    if (!o->ActiveInHierarchy()) continue;
    for (AudioListener* l : o->GetComponents<AudioListener>())
      if (l->Enabled()) return l;
  }
  return nullptr;
}

}  // namespace cb
