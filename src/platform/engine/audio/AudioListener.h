#pragma once
// What hears the scene: one per camera. Headless, it only carries its enabled
// flag; the audible flag of recorded sounds asks whether one is running.
#include "platform/runtime/Component.h"

namespace cb {

class World;

class AudioListener : public Component {
  CB_COMPONENT(AudioListener)
 public:
  // The first enabled listener on an object active in the hierarchy, or null.
  static AudioListener* Active(const World& world);
};

}  // namespace cb
