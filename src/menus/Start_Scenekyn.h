#pragma once
// The start screen: starts the game (through the day selector), opens the mode
// menu, plays the opening cutscene, switches the sound, quits and opens the web
// pages of weblinks::.
#include "platform/engine/ui/Button.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class Start_Scenekyn : public Component {
  CB_COMPONENT(Start_Scenekyn)
 public:
  ObjectRef loading;   // shown while a delayed scene change is pending
  Ref<Button> volon;   // sound on
  Ref<Button> voloff;  // sound off
  ObjectRef mainchar;  // the start screen's character, hidden once the game starts

  void OnCreated() override;

  void Play();
  void play2();
  void level_mode();
  void loadscene();
  void back();
  void cutscene();
  void yes();
  void volumeon();
  void volumeoff();
  void Rateuss();
  void Moree();
  void privacy();

  // The delay of Play and level_mode, in scaled seconds.
  static constexpr double kLoadDelay = 5.0;

  static void Describe(ClassBuilder<Start_Scenekyn>& b);
};

}  // namespace cb
