#pragma once
// The director of the prison campaign's short cutscenes: at its first frame it picks
// the stored level's sequence, which waits, switches a few actors and then hands the
// level back to the mission (`MissionStart`) or, in level 19, ends it (`Complete`).
#include "platform/runtime/Component.h"

namespace cb {

class CutsceneManager : public Component {
  CB_COMPONENT(CutsceneManager)
 public:
  ObjectRef policeobjects;
  ObjectRef phonecivilian;
  ObjectRef girlpick;
  ObjectRef girldoown;

  void OnFirstFrame() override;

  Sequence CallScene();
  Sequence FinishDemo();
  Sequence FinishDemo2();
  Sequence escapeprion();
  Sequence Accident();
  Sequence Playertomonster();
  void pickgirl();

  static void Describe(ClassBuilder<CutsceneManager>& b);
};

}  // namespace cb
