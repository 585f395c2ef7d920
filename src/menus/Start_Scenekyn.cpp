/*
 * Answers the start screen's buttons. Starting the game and opening the mode menu show the loading
 * object and schedule a second method that changes the scene; the other buttons act at once. The
 * sound buttons mirror the world's listener volume, and the one for the volume in force is kept
 * unpressable.
 */
#include "menus/Start_Scenekyn.h"

#include <string>

#include "core/ProgressKeys.h"
#include "core/WebLinks.h"
#include "platform/engine/services/AppServices.h"
#include "platform/engine/ui/Button.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Start_Scenekyn)

void Start_Scenekyn::Describe(ClassBuilder<Start_Scenekyn>& b) {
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

void Start_Scenekyn::OnCreated() {
  // Only the button of the volume in force is disabled; a volume that is neither
  // 1 nor 0 leaves both buttons as the scene set them.
  const float volume = world().ListenerVolume();
  // Exact float comparison works here because the sound buttons set exactly 1.0 and 0.0, with no
  // arithmetic in between.
  if (volume == 1.0f) Req(volon).interactable = false;
  else if (volume == 0.0f) Req(voloff).interactable = false;
}

void Start_Scenekyn::Play() {
  Req(loading).SetActive(true);
  // The wait is 5 scaled seconds, so it would stand still at a time scale of 0.
  ScheduleCall(&Start_Scenekyn::play2, kLoadDelay);
  Req(mainchar).SetActive(false);
}

void Start_Scenekyn::play2() { world().LoadScene(scenes::kCitySelectionkyn); }

// Same delay as Play, but with another target scene, and the character stays visible.
void Start_Scenekyn::level_mode() {
  Req(loading).SetActive(true);
  ScheduleCall(&Start_Scenekyn::loadscene, kLoadDelay);
}

void Start_Scenekyn::loadscene() { world().LoadScene(scenes::kMainMenukyn); }

void Start_Scenekyn::back() { world().LoadScene(scenes::kStartkyn); }

void Start_Scenekyn::cutscene() { world().LoadScene(scenes::kStart1); }

void Start_Scenekyn::yes() { world().Service<AppServices>().Quit(); }

// Sets both buttons, not just its own, so exactly one is pressable afterwards, even when an
// in-between volume such as 0.5 had left both untouched.
void Start_Scenekyn::volumeon() {
  world().SetListenerVolume(1.0f);
  Req(volon).interactable = false;
  Req(voloff).interactable = true;
}

void Start_Scenekyn::volumeoff() {
  world().SetListenerVolume(0.0f);
  Req(volon).interactable = true;
  Req(voloff).interactable = false;
}

void Start_Scenekyn::Rateuss() { world().Service<AppServices>().OpenUrl(std::string(weblinks::kRateGame)); }

void Start_Scenekyn::Moree() { world().Service<AppServices>().OpenUrl(std::string(weblinks::kMoreGames)); }

void Start_Scenekyn::privacy() { world().Service<AppServices>().OpenUrl(std::string(weblinks::kPrivacyPolicy)); }

}  // namespace cb
