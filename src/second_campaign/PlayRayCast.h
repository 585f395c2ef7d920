#pragma once
// A short ray from its object (the player's camera) straight ahead that opens what
// it rests on, by tag: a hand-opened door, the sensor doors, the laboratory gates
// or the cell door.
#include <vector>

#include "platform/runtime/Component.h"

namespace cb {

class PlayRayCast : public Component {
  CB_COMPONENT(PlayRayCast)
 public:
  static constexpr float kReach = 5.0f;

  int layerMask = 512;  // layer 9 only
  ObjectRef Door;       // set by the code: the last hand-opened door touched
  ObjectRef btnopendoor;
  ObjectRef Labbtn;  // declared, unused
  ObjectRef CellDooorr;
  std::vector<ObjectRef> sensodoor;
  std::vector<ObjectRef> labdoors;

  void OnFrame() override;

  void Opening();
  void OpeningLab();

  static void Describe(ClassBuilder<PlayRayCast>& b);
};

}  // namespace cb
