/*
 * Reacts to the player entering a volume by running one of four stages picked from three flags.
 * The stages act mostly on objects held by the running level managers or the level handler, and
 * the progress store supplies the level number where a stage depends on it. Leaving the car uses
 * the prison campaign's manager and level key, while ending the level uses this campaign's.
 */
#include "second_campaign/Destination.h"

#include <string>

#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/view/Camera.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "prison_campaign/LevelManagerMasterFirst.h"
#include "second_campaign/LevelHandler.h"
#include "second_campaign/LevelManagerMaster.h"

namespace cb {

CB_DEFINE_COMPONENT(Destination)

void Destination::Describe(ClassBuilder<Destination>& b) {
  b.Field("last", &Destination::last)
      .Field("enemyon", &Destination::enemyon)
      .Field("forcar", &Destination::forcar)
      .Field("NewEnemy", &Destination::NewEnemy)
      .Field("glassfade", &Destination::glassfade)
      .Field("cam", &Destination::cam);
}

namespace {
constexpr int kGlassEndLevel = 6;
constexpr float kOnFootFarClip = 200.0f;
constexpr const char* kGlassTag = "Glaasss";
}  // namespace

// The order of the tests decides when several flags are set: with enemyon and last both true,
// enemies are released and the level does not end. With no flag set, the conversation opens.
void Destination::OnVolumeEnter(Collider& other) {
  if (other.gameObject().tag != "Player") return;
  if (enemyon) ReleaseEnemies();
  else if (forcar) LeaveCar();
  else if (last) EndLevel();
  else OpenConversation();
}

void Destination::ReleaseEnemies() {
  LevelManagerMaster& manager = LevelManagerMaster::Running();
  for (std::size_t i = 0; i < NewEnemy.size(); ++i) {
    Req(NewEnemy, i).SetActive(true);
    // The manager has one source for this cue, so three enemies mean three Play calls on it, not
    // three sounds from separate sources.
    AudioSource& cue = manager.Req(manager.custom);
    cue.clip = manager.enemyappear;
    cue.Play();
    gameObject().SetActive(false);
  }
}

void Destination::LeaveCar() {
  // The car branch works on the prison campaign's manager; where none runs there
  // is no car to leave and the volume stays as it is.
  LevelManagerMasterFirst* prison = LevelManagerMasterFirst::ins.Get();
  if (!prison) return;
  LevelManagerMasterFirst& m = *prison;
  m.Req(m.rcccam).SetActive(false);
  m.Req(m.rcccnvs).SetActive(false);
  m.ReqComponent<Rigidbody>(m.Car).isKinematic = true;
  m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(true);
  m.ReqComponent<Camera>(m.myPlayerCam).farClipPlane = kOnFootFarClip;
  // The level number is used directly as an index: level 3 puts the player at PlayerPosition[3],
  // so the list needs an entry for each level that has a car stage.
  const int level = world().Store().ReadInt(keys::kMyCurrentLevelFirst);
  m.Req(m.myPlayer).PlaceAt(m.Req(m.PlayerPosition, static_cast<std::size_t>(level)));
  Req(glassfade).SetActive(true);
  gameObject().SetActive(false);
}

// On level 6 the win is passed to waitforsuccess after the glass scene is started; on other levels
// Success is called directly.
void Destination::EndLevel() {
  LevelManagerMaster& manager = LevelManagerMaster::Running();
  if (world().Store().ReadInt(keys::kMyCurrentLevel) == kGlassEndLevel) {
    manager.ReqComponent<Canvas>(manager.RFPScanvas).SetEnabled(false);
    GameObject* glass = world().FindWithTag(kGlassTag);
    // Throwing here skips the rest of the stage, so the volume stays active and no success is
    // reported.
    if (!glass) throw SceneDataFault("Destination", std::string("no object tagged \"") + kGlassTag + "\" in the scene");
    auto* animator = glass->GetComponent<Animator>();
    if (!animator) throw SceneDataFault("Destination", glass->Path() + " has no Animator");
    animator->SetEnabled(true);
    Req(glassfade).SetActive(true);
    Req(cam).SetActive(true);
    manager.waitforsuccess();
  } else {
    manager.Success();
  }
  gameObject().SetActive(false);
}

void Destination::OpenConversation() {
  LevelHandler& handler = LevelHandler::Running();
  handler.Req(handler.Convers, 0).SetActive(true);
  gameObject().SetActive(false);
}

}  // namespace cb
