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
  ObjectRef loading;    // shown while a delayed scene change is pending
  Ref<Button> volon;    // sound on
  Ref<Button> voloff;   // sound off
  ObjectRef mainchar;   // the start screen's character, hidden once the game starts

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

  static void Describe(ClassBuilder<Start_Scenekyn>& b) {
    b.Field("loading", &Start_Scenekyn::loading)
        .Field("volon", &Start_Scenekyn::volon)
        .Field("voloff", &Start_Scenekyn::voloff)
        .Field("mainchar", &Start_Scenekyn::mainchar);
    b.Method("Play", &Start_Scenekyn::Play)
        .Method("play2", &Start_Scenekyn::play2)
        .Method("level_mode", &Start_Scenekyn::level_mode)
        .Method("loadscene", &Start_Scenekyn::loadscene)
        .Method("back", &Start_Scenekyn::back)
        .Method("cutscene", &Start_Scenekyn::cutscene)
        .Method("yes", &Start_Scenekyn::yes)
        .Method("volumeon", &Start_Scenekyn::volumeon)
        .Method("volumeoff", &Start_Scenekyn::volumeoff)
        .Method("Rateuss", &Start_Scenekyn::Rateuss)
        .Method("Moree", &Start_Scenekyn::Moree)
        .Method("privacy", &Start_Scenekyn::privacy);
  }
};

}  // namespace cb
