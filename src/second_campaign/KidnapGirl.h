#pragma once
// The level-start cutscenes of the second campaign: the timed hand-over to the
// mission for the level, the buttons that hand over at once, and the scripted
// steps of the kidnapping (the girl falls, the van leaves, two cuts, the
// conversation) with its skip.
#include "platform/runtime/Component.h"

namespace cb {

class KidnapGirl : public Component {
  CB_COMPONENT(KidnapGirl)
 public:
  ObjectRef policehit;
  ObjectRef girl;
  ObjectRef girlpick;
  ObjectRef policevan;  // carries the WaypointFollower of the van's path
  ObjectRef img;
  ObjectRef maincam;
  ObjectRef seconthing;
  ObjectRef conver;
  ObjectRef slowrunboy;
  ObjectRef convepanel;
  ObjectRef olddoc, newdoc;
  ObjectRef SkipButton;
  bool skipall = false;

  // Seconds before the timed hand-over of a level; negative: the level has none.
  static double HandOverDelay(int level);

  void OnFirstFrame() override;
  void OnVolumeEnter(Collider& other) override;

  void NextBtnclip();
  void NextBtn();
  void GirlDown();
  void Skipkidnaping();
  void pickGirl();
  void changeDoct();

  static void Describe(ClassBuilder<KidnapGirl>& b);

 private:
  void startconv();
  Sequence FadeSequence();
};

}  // namespace cb
