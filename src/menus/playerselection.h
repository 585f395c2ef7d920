#pragma once
// The free character picker: pick a character by id, confirm it with an animation,
// store it under "MyPlayerPrison" and load the gameplay scene for the prison level.
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/scene/AssetNames.h"

namespace cb {

class playerselection : public Component {
  CB_COMPONENT(playerselection)
 public:
  ObjectRef selectb;  // marker of the current pick, restarted on every pick
  ObjectRef LoadingPanel;
  Ref<Animator> anim;  // plays the confirmation state
  Ref<AudioSource> mybtnclick;
  AudioClip btnclip;

  void OnFirstFrame() override;

  void selectcharactor(int charid);
  void selectbutton();
  void Play();
  void Loadscene();
  void backbutton();

  static constexpr const char* kConfirmState = "SelectButton";
  static constexpr double kConfirmSeconds = 2.0;
  static constexpr double kLoadDelay = 1.0;

  static void Describe(ClassBuilder<playerselection>& b);

 private:
  void Click();
};

}  // namespace cb
