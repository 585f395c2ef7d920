/*
 * Runs a character choice from pick to scene load, with the progress store carrying the pick
 * between steps. selectcharactor stores an id, selectbutton plays the confirmation and schedules
 * Play, and Play commits the choice, shows the loading panel and schedules Loadscene. The delays
 * leave time for the animation and then for the panel to be seen.
 */
#include "menus/playerselection.h"

#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

CB_DEFINE_COMPONENT(playerselection)

void playerselection::Describe(ClassBuilder<playerselection>& b) {
  b.Field("selectb", &playerselection::selectb)
      .Field("LoadingPanel", &playerselection::LoadingPanel)
      .Field("anim", &playerselection::anim)
      .Field("mybtnclick", &playerselection::mybtnclick)
      .Field("btnclip", &playerselection::btnclip);
  b.Method("selectcharactor", &playerselection::selectcharactor)
      .Method("selectbutton", &playerselection::selectbutton)
      .Method("Play", &playerselection::Play)
      .Method("Loadscene", &playerselection::Loadscene)
      .Method("backbutton", &playerselection::backbutton);
}

void playerselection::OnFirstFrame() {
  // Every visit starts with nothing picked, whatever an earlier visit left.
  world().Store().WriteInt(keys::kSelectedCharactor, 0);
}

void playerselection::Click() {
  AudioSource& source = Req(mybtnclick);
  source.clip = btnclip;
  source.Play();
}

void playerselection::selectcharactor(int charid) {
  world().Store().WriteInt(keys::kSelectedCharactor, charid);
  GameObject& marker = Req(selectb);
  marker.SetActive(false);  // off and on again restarts the marker
  marker.SetActive(true);
}

void playerselection::selectbutton() {
  // Zero is the mark for no pick, written by OnFirstFrame, so a character with id 0 could not be
  // confirmed.
  if (world().Store().ReadInt(keys::kSelectedCharactor) == 0) return;  // nothing picked
  Req(anim).Play(kConfirmState);
  ScheduleCall(&playerselection::Play, kConfirmSeconds);
}

void playerselection::Play() {
  ProgressStore& store = world().Store();
  // The campaign's own key is written only here, so picking a character without confirming leaves
  // the earlier choice in place.
  store.WriteInt(keys::kMyPlayerPrison, store.ReadInt(keys::kSelectedCharactor));
  Click();
  Req(LoadingPanel).SetActive(true);
  ScheduleCall(&playerselection::Loadscene, kLoadDelay);
}

void playerselection::Loadscene() {
  // Level 0 has a gameplay scene of its own; all other level values share the second one.
  if (world().Store().ReadInt(keys::kMyCurrentLevelFirst) == 0) world().LoadScene(scenes::kMainGamePlayFirst1);
  else world().LoadScene(scenes::kMainGamePlayFirst);
}

void playerselection::backbutton() {
  world().LoadScene(scenes::kMainMenu);
  Click();
}

}  // namespace cb
