/*
 * Finds a running listener by walking the active objects and testing the enabled flag of each
 * listener component; the walk ends at the first match.
 */
#include "platform/engine/audio/AudioListener.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(AudioListener)

AudioListener* AudioListener::Active(const World& world) {
  AudioListener* found = nullptr;
  world.FindActive([&](const GameObject& o) {
    for (const auto& c : o.Components())
      if (auto* l = ComponentCast<AudioListener>(c.get()); l && l->Enabled()) {
        found = l;
        return true;
      }
    return false;
  });
  return found;
}

}  // namespace cb
