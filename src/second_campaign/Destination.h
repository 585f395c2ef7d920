#pragma once
// A destination volume of a second-campaign route: when the player enters it, it
// runs one stage, chosen by its flags (release enemies, leave the car, end the
// level, or else open the level's conversation), and switches itself off. It arms
// no other volume: the scene does that.
#include <vector>

#include "platform/runtime/Component.h"

namespace cb {

class Destination : public Component {
  CB_COMPONENT(Destination)
 public:
  bool last = false;
  bool enemyon = false;
  bool forcar = false;
  std::vector<ObjectRef> NewEnemy;
  ObjectRef glassfade;
  ObjectRef cam;

  void OnVolumeEnter(Collider& other) override;

  static void Describe(ClassBuilder<Destination>& b);

 private:
  void ReleaseEnemies();
  void LeaveCar();
  void EndLevel();
  void OpenConversation();
};

}  // namespace cb
