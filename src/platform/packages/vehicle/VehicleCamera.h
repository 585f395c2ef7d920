#pragma once
// The vehicle package's third-person camera: it follows its target from behind at
// `distance` and `height`, looking at it, after every frame's moves. It carries its
// own audio listener on its object.
#include "platform/runtime/Component.h"

namespace cb {

class AudioListener;

class VehicleCamera : public Component {
  CB_COMPONENT(VehicleCamera)
 public:
  ObjectRef target;       // the car followed; optional (no target: the camera stays)
  float distance = 6.0f;  // metres behind the target
  float height = 2.0f;    // metres above it

  // The package's single current camera: the last one activated that still runs.
  static inline thread_local Ref<VehicleCamera> current;
  static VehicleCamera* Current();

  void OnCreated() override;
  void OnActivated() override { current = this; }
  void OnAfterFrame() override { Follow(); }

  AudioListener* Listener() const;
  // Places the camera behind its target now (also done after every frame).
  void Follow();

  static void Describe(ClassBuilder<VehicleCamera>& b);
};

}  // namespace cb
