#pragma once
// The shooting range: endless stages of kills (stage n is won 2 s after the
// count reaches 2 × n), the kill label, and the next, pause, resume, restart and
// home buttons. It neither spawns nor counts kills itself: the game's damage
// hooks reach it through the range slot, which it fills with itself.
#include "combat/ShootingRangeLink.h"
#include "platform/engine/ui/Text.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/scene/Material.h"

namespace cb {

class shootingmanager : public Component, public ShootingRangeLink {
  CB_COMPONENT(shootingmanager)
 public:
  // The running range, written at creation; reads empty once its scene is gone.
  static inline thread_local Ref<shootingmanager> instance;

  Ref<Text> enemycounter;
  int enemycount = 0;  // kills in the current stage
  ObjectRef Fail_Panel;
  ObjectRef Pasue_Panel;
  ObjectRef Success_panel;
  ObjectRef Contrller_Panel;  // declared, unused
  ObjectRef map;              // declared, unused
  ObjectRef painfade;         // declared, unused
  ObjectRef enemyui;
  ObjectRef audio;
  MaterialRef MainBody;
  MaterialRef pent;
  MaterialRef shirt;
  MaterialRef simpleclothbody;
  MaterialRef simplepent;
  MaterialRef simpleshirt;
  int levelcount = 1;    // stage number
  bool trigger = false;  // the stage's win is scheduled

  void OnCreated() override;
  void OnFrame() override;

  void success();
  void Fail();
  void next();
  void Pause();
  void resume();
  void Restart();
  void Home();

  void CountRagdollKill() override { ++enemycount; }
  void PlayerDied() override { Fail(); }

  static void Describe(ClassBuilder<shootingmanager>& b);

 private:
  void ShowPlay(bool shown);
};

}  // namespace cb
