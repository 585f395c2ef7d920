/*
 * Turns the player's entry into a trigger volume into one step of the level. OnVolumeEnter reads
 * the stored level, ChosenStage picks a stage from the flags, and the stage's handler switches
 * objects held by the level manager, the level events and the volume itself. Handlers share no
 * state of their own: what one stage hides, a later volume's stage shows again, so paired changes
 * must stay in step. Later work (AfterAtm, fpsoff) is scheduled after the volume has switched
 * itself off, so it depends on scheduled calls still running on an inactive object.
 */
#include "prison_campaign/Destination1.h"

#include <string>

#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/minimap/Minimap.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/view/Camera.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/packages/fps/WeaponSet.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "prison_campaign/LevelHandlers.h"
#include "prison_campaign/LevelManagerMasterFirst.h"

namespace cb {

CB_DEFINE_COMPONENT(Destination1)

void Destination1::Describe(ClassBuilder<Destination1>& b) {
  using D = Destination1;
  b.Field("last", &D::last).Field("enemyon", &D::enemyon).Field("forcar", &D::forcar).Field("atm", &D::atm);
  b.Field("playertocar", &D::playertocar).Field("cloths", &D::cloths).Field("Stones", &D::Stones);
  b.Field("NewEnemy", &D::NewEnemy).Field("nextdestination", &D::nextdestination).Field("cam", &D::cam);
  b.Field("fadeimg", &D::fadeimg).Field("Democar", &D::Democar).Field("Player", &D::Player);
  b.Field("cubeposition", &D::cubeposition).Field("positions", &D::positions);
  b.Field("clothstatemet", &D::clothstatemet).Field("fpsplayer", &D::fpsplayer);
  b.Method("SetPlayerRotation", &D::SetPlayerRotation).Method("Cloth", &D::Cloth);
  b.Method("AfterAtm", &D::AfterAtm).Method("fpsoff", &D::fpsoff);
}

namespace {
// A far plane this close leaves the player's camera almost nothing to draw, which blanks its view
// while the camera component stays enabled. kPlayerViewFarClip brings the view back.
constexpr float kHiddenFarClip = 0.1f;
constexpr float kPlayerViewFarClip = 200.0f;
constexpr double kTurnDelay = 1.0;
constexpr double kClothNotice = 2.0;
constexpr double kCashMachineCutaway = 3.0;
constexpr double kFpsOffDelay = 1.0;
// FPS_items: 0-4 and 6-7 are shown and hidden; 5 carries the first-person
// character, which level 10 switches on and off instead of the object.
constexpr std::size_t kFpsItems = 8;
constexpr std::size_t kCharacterItem = 5;
constexpr int kLevel0FirstWeapon = 4;
constexpr std::size_t kLevel0OwnedWeapon = 1;

// Stored level numbers that some stage treats specially. Levels 11 and 12 are written as plain
// numbers in EndOfLevel.
constexpr int kFirstLevel = 0;
constexpr int kStoneWallLevel = 4;
constexpr int kShovelLevel = 5;
constexpr int kGlassLevel = 6;
constexpr int kCharacterItemLevel = 10;
constexpr int kFlowersLevel = 13;
constexpr int kLevel14 = 14;
constexpr int kQuickCarLevel = 17;
constexpr int kConversationPropsLevel = 18;
constexpr int kRepeatEndLevel = 19;
constexpr int kVictoryLevel = 27;
constexpr int kCutawayCarLevel = 29;
// These two index the manager's Carposition, while the two spots below index this volume's own
// positions.
constexpr std::size_t kQuickCarPosition = 4;
constexpr std::size_t kCutawayCarPosition = 5;
constexpr std::size_t kOutOfCarSpot = 0;
// Spot 1 receives the car in IntoCar at level 0, and the player in AfterAtm.
constexpr std::size_t kCarOrCashSpot = 1;

// OutOfCar and AfterAtm undo this by enabling the canvas and restoring the far plane. A new caller
// needs a matching step that restores both.
void HideFirstPersonView(LevelManagerMasterFirst& m) {
  m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(false);
  m.ReqComponent<Camera>(m.myPlayerCam).farClipPlane = kHiddenFarClip;
}

// PlayerPosition is indexed by the level number itself, so level 17 uses entry 17, and the list
// must reach as far as the highest level that uses it. A negative level would turn into a huge
// index in the cast.
void PlaceAtLevelStart(LevelManagerMasterFirst& m, std::int32_t level) {
  m.Req(m.myPlayer).PlaceAt(m.Req(m.PlayerPosition, static_cast<std::size_t>(level)));
}

// Physics does not push a kinematic body: true holds the car still at the end of a level, false
// lets it drive.
void SetCarKinematic(LevelManagerMasterFirst& m, bool kinematic) {
  m.ReqComponent<Rigidbody>(m.Car).isKinematic = kinematic;
}

// Runs a stage; bad scene data met in the manager's or the level events' fields is
// reported under their class ("LevelManagerMasterFirst.Carposition"), not as a field
// of the volume that happened to need it.
template <class F>
void QualifiedFaults(const Component& volume, F&& stage) {
  try {
    stage();
  } catch (const SceneDataFault& fault) {
    const std::string& field = fault.Field();
    // The fault passes on unchanged if it names no field, names a field of this volume's class, or
    // already contains a dot and so is qualified. A name that the volume shares with the manager
    // therefore counts as the volume's.
    if (field.empty() || volume.Class().FindField(field) || field.find('.') != std::string::npos) throw;
    const ClassInfo& events = ClassInfo::Of<LevelHandlers>();
    // A name registered in both classes is credited to the manager. For example, stonefiler
    // becomes LevelHandlers.stonefiler only if the manager has no field of that name.
    const bool ofEvents = events.FindField(field) && !ClassInfo::Of<LevelManagerMasterFirst>().FindField(field);
    throw SceneDataFault((ofEvents ? "LevelHandlers." : "LevelManagerMasterFirst.") + field, fault.what());
  }
}
}  // namespace

std::int32_t Destination1::CurrentLevel() const { return world().Store().ReadInt(keys::kMyCurrentLevelFirst); }

// The order decides when several flags are set: forcar with atm gives OutOfCar, and enemyon beats
// all the others. A volume with no flag at all is a Conversation, so EndOfLevel is reached only
// when last is the one flag set.
Destination1::Stage Destination1::ChosenStage() const {
  if (enemyon) return Stage::EnemyRelease;
  if (!last && !forcar && !atm && !playertocar && !cloths && !Stones) return Stage::Conversation;
  if (forcar) return Stage::OutOfCar;
  if (playertocar) return Stage::IntoCar;
  if (atm) return Stage::CashMachine;
  if (cloths) return Stage::Clothes;
  if (Stones) return Stage::Stones;
  return Stage::EndOfLevel;
}

void Destination1::OnFirstFrame() {
  // The wired Player is kept when no object of this name is found.
  if (GameObject* camera = world().Find("FPS Camera")) Player = camera;
}

void Destination1::OnVolumeEnter(Collider& other) {
  // The test comes before the log and the scheduling, so other colliders leave no trace.
  if (other.gameObject().tag != "Player") return;
  world().Log("park point");
  // The turn depends only on cubeposition being set, and comes one second after the entry whatever
  // the stage is.
  if (cubeposition.Get()) ScheduleCall(&Destination1::SetPlayerRotation, kTurnDelay);
  // This looks at the flag and not at the chosen stage: with forcar and cloths both set, the
  // notice appears although OutOfCar runs. Cloth hides it again after 2 seconds.
  if (cloths) {
    if (GameObject* notice = clothstatemet.Get()) {
      notice->SetActive(true);
      ScheduleCall(&Destination1::Cloth, kClothNotice);
    }
  }
  // Only the stage is wrapped, because the code above uses nothing but the volume's own fields.
  QualifiedFaults(*this, [&] {
    LevelManagerMasterFirst& m = LevelManagerMasterFirst::Running();
    // The level is read once and handed on, so one stage cannot see two different levels.
    const std::int32_t level = CurrentLevel();
    switch (ChosenStage()) {
      case Stage::EnemyRelease: ReleaseEnemies(m); break;
      case Stage::Conversation: Conversation(m); break;
      case Stage::OutOfCar: OutOfCar(m, level); break;
      case Stage::IntoCar: IntoCar(m, level); break;
      case Stage::CashMachine: CashMachine(m); break;
      case Stage::Clothes: Clothes(m, level); break;
      case Stage::Stones: StoneSpot(m, level); break;
      case Stage::EndOfLevel: EndOfLevel(m, level); break;
    }
  });
}

void Destination1::Deactivate() { gameObject().SetActive(false); }

void Destination1::ReleaseEnemies(LevelManagerMasterFirst& m) {
  // The cue and the deactivation are inside the loop, so with an empty NewEnemy list the volume
  // stays active and silent.
  for (std::size_t i = 0; i < NewEnemy.size(); ++i) {
    Req(NewEnemy, i).SetActive(true);
    AudioSource& cue = m.Req(m.custom);
    cue.clip = m.enemyappear;
    cue.Play();
    Deactivate();
  }
}

// No next volume is shown here. The canvas switched off below is enabled again by nexbtn or
// Convesationfinish of the level events.
void Destination1::Conversation(LevelManagerMasterFirst& m) {
  LevelHandlers& events = LevelHandlers::Running();
  events.Req(events.Convers, 0).SetActive(true);
  m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(false);
  Deactivate();
}

void Destination1::OutOfCar(LevelManagerMasterFirst& m, std::int32_t level) {
  Req(fadeimg).SetActive(true);
  m.Req(m.Minimap).SetActive(true);
  m.ReqComponent<Minimap>(m.Minimap).SetTarget(&m.Req(m.myPlayerCam));

  m.Req(m.rcccam).SetActive(false);
  m.Req(m.rcccnvs).SetActive(false);
  // The driven car is hidden and Democar stands in for it. IntoCar makes the opposite swap.
  m.Req(m.Car).SetActive(false);
  Req(Democar).SetActive(true);

  if (level == kFirstLevel || level == kFlowersLevel) {
    if (GameObject* extra = fpsplayer.Get()) extra->SetActive(true);
    m.Req(m.FPSMain).SetActive(true);
  }

  // This loop must mirror the one in fpsoff. In level 10, item 5 keeps its object as it is and
  // only its FPSPlayer is switched; if just one of the loops made that exception, the item would
  // be turned off in one way and on in another.
  for (std::size_t i = 0; i < kFpsItems; ++i) {
    if (i == kCharacterItem && level == kCharacterItemLevel) m.ReqComponent<FPSPlayer>(m.FPS_items, i).SetEnabled(true);
    else m.Req(m.FPS_items, i).SetActive(true);
  }

  if (level == kFirstLevel) {
    m.ReqComponent<WeaponSet>(m.weaponsset).firstWeapon = kLevel0FirstWeapon;
    m.ReqComponent<Weapon>(m.weapons, kLevel0OwnedWeapon).owned = true;
  }

  m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(true);
  // Hearing moves from the car's camera to the player's, and IntoCar moves it back. Both lines
  // belong together, or two listeners or none would be enabled.
  m.ReqComponent<AudioListener>(m.myPlayerCam).SetEnabled(true);
  m.ReqComponent<AudioListener>(m.rcccam).SetEnabled(false);
  // Undoes the short far plane set by HideFirstPersonView when the player got into the car.
  m.ReqComponent<Camera>(m.myPlayerCam).farClipPlane = kPlayerViewFarClip;

  m.Req(m.myPlayer).PlaceAt(Req(positions, kOutOfCarSpot));

  m.Req(m.crosshair).SetActive(true);
  Req(nextdestination).SetActive(true);
  Deactivate();
}

void Destination1::IntoCar(LevelManagerMasterFirst& m, std::int32_t level) {
  Req(fadeimg).SetActive(true);
  PlaceAtLevelStart(m, level);

  Req(Democar).SetActive(false);
  GameObject& car = m.Req(m.Car);
  car.SetActive(true);
  m.ReqComponent<Minimap>(m.Minimap).SetTarget(&car);

  m.ReqComponent<AudioListener>(m.myPlayerCam).SetEnabled(false);
  m.ReqComponent<AudioListener>(m.rcccam).SetEnabled(true);
  m.Req(m.rcccam).SetActive(true);
  m.Req(m.rcccnvs).SetActive(true);

  // Level 0 takes the car's place from this volume, while levels 17 and 29 take entries 4 and 5 of
  // the manager's list. In other levels the car stays where it is.
  if (level == kFirstLevel) {
    car.PlaceAt(Req(positions, kCarOrCashSpot));
  } else if (level == kQuickCarLevel) {
    car.PlaceAt(m.Req(m.Carposition, kQuickCarPosition));
  } else if (level == kCutawayCarLevel) {
    car.PlaceAt(m.Req(m.Carposition, kCutawayCarPosition));
    Req(cam).SetActive(false);
  }

  // The body is released after the placement above, so physics takes over from the car's final
  // spot.
  SetCarKinematic(m, false);

  HideFirstPersonView(m);
  m.Req(m.crosshair).SetActive(false);
  Req(nextdestination).SetActive(true);
  Deactivate();

  // The first-person items are hidden by a scheduled call, with no delay in level 17 and after one
  // second elsewhere.
  ScheduleCall(&Destination1::fpsoff, level == kQuickCarLevel ? 0.0 : kFpsOffDelay);
}

// Runs from the scheduler, outside OnVolumeEnter. It therefore looks up the manager and the level
// afresh and needs its own fault wrapper.
void Destination1::fpsoff() {
  QualifiedFaults(*this, [&] {
    LevelManagerMasterFirst& m = LevelManagerMasterFirst::Running();
    const bool characterItem = CurrentLevel() == kCharacterItemLevel;
    for (std::size_t i = 0; i < kFpsItems; ++i) {
      if (i == kCharacterItem && characterItem) m.ReqComponent<FPSPlayer>(m.FPS_items, i).SetEnabled(false);
      else m.Req(m.FPS_items, i).SetActive(false);
    }
  });
}

void Destination1::CashMachine(LevelManagerMasterFirst& m) {
  Req(fadeimg).SetActive(true);
  Req(cam).SetActive(true);
  HideFirstPersonView(m);
  // The next volume is already active during the 3-second cutaway, before AfterAtm moves the
  // player.
  Req(nextdestination).SetActive(true);
  Deactivate();
  ScheduleCall(&Destination1::AfterAtm, kCashMachineCutaway);
}

// Second half of the cash-machine stage: it reverses the camera and view changes made by
// CashMachine and shows the bag. It needs at least two entries in positions.
void Destination1::AfterAtm() {
  QualifiedFaults(*this, [&] {
    LevelManagerMasterFirst& m = LevelManagerMasterFirst::Running();
    Req(fadeimg).SetActive(true);
    Req(cam).SetActive(false);
    m.Req(m.myPlayer).PlaceAt(Req(positions, kCarOrCashSpot));
    m.Req(m.Bag).SetActive(true);
    m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(true);
    m.ReqComponent<Camera>(m.myPlayerCam).farClipPlane = kPlayerViewFarClip;
  });
}

void Destination1::Clothes(LevelManagerMasterFirst& m, std::int32_t level) {
  Req(fadeimg).SetActive(true);
  // Levels 4 and 5 swap a demo tool for the usable one, level 13 only shows the flowers, and a
  // level without a case of its own changes the outfit.
  switch (level) {
    case kStoneWallLevel:
      m.Req(m.hammer).SetActive(true);
      m.Req(m.hammerdemo).SetActive(false);
      break;
    case kShovelLevel:
      m.Req(m.Showel).SetActive(true);
      m.Req(m.Showeldemo).SetActive(false);
      break;
    case kFlowersLevel: m.Req(m.Flowers).SetActive(true); break;
    // Opens the same Convers entry as the Conversation stage, but also pulls in the far plane, so
    // the player's camera is blank as well.
    case kConversationPropsLevel: {
      Req(nextdestination).SetActive(true);
      LevelHandlers& events = LevelHandlers::Running();
      events.Req(events.Convers, 0).SetActive(true);
      HideFirstPersonView(m);
      break;
    }
    default:
      // The targets are changed in place and not replaced, so objects that refer to them need no
      // new reference.
      m.Req(m.pent).CopyPropertiesFrom(m.Req(m.prisonpent));
      m.Req(m.shirt).CopyPropertiesFrom(m.Req(m.prisonshirt));
      break;
  }
  Req(nextdestination).SetActive(true);
  Deactivate();
}

void Destination1::StoneSpot(LevelManagerMasterFirst& m, std::int32_t level) {
  Req(fadeimg).SetActive(true);
  LevelHandlers& events = LevelHandlers::Running();
  events.Req(events.stonefiler).SetActive(true);
  HideFirstPersonView(m);
  PlaceAtLevelStart(m, level);
  Req(cam).SetActive(true);
  // The level events switch this collider off during a stroke and back on for the next one, so it
  // has to be on when the striking starts.
  events.Req(events.MainGatecollider).SetActive(true);
  Req(nextdestination).SetActive(true);
  Deactivate();
}

void Destination1::EndOfLevel(LevelManagerMasterFirst& m, std::int32_t level) {
  switch (level) {
    case kGlassLevel: {
      m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(false);
      // The glass is looked up by tag and is not a wired field, so a missing object and a missing
      // Animator are each checked by hand.
      GameObject* glass = world().FindWithTag("Glaasss");
      if (!glass) throw SceneDataFault("(tag Glaasss)", "the level-6 end needs a shown object tagged \"Glaasss\"");
      Animator* animator = glass->GetComponent<Animator>();
      if (!animator) throw SceneDataFault("(tag Glaasss)", "object " + glass->Path() + " has no Animator");
      animator->SetEnabled(true);
      Req(nextdestination).SetActive(true);
      Req(cam).SetActive(true);
      m.waitforsuccess();
      Deactivate();
      break;
    }
    // These levels end in the car: the fade comes from the level events and not from fadeimg, the
    // car's camera and canvas go off, and the car is held still. Level 14 hides it too.
    case 11:
    case 12:
    case kFlowersLevel:
    case kLevel14: {
      LevelHandlers& events = LevelHandlers::Running();
      events.Req(events.fade).SetActive(true);
      Req(Democar).SetActive(true);
      m.Req(m.rcccnvs).SetActive(false);
      m.Req(m.rcccam).SetActive(false);
      SetCarKinematic(m, true);
      if (level == kLevel14) m.Req(m.Car).SetActive(false);
      m.waitforsuccess2();
      Deactivate();
      break;
    }
    case kRepeatEndLevel:
      m.Req(m.rcccnvs).SetActive(false);
      m.Req(m.rcccam).SetActive(false);
      m.Req(m.Car).SetActive(false);
      Req(fadeimg).SetActive(true);
      Req(nextdestination).SetActive(true);
      m.waitforsuccess2();
      break;  // stays armed: entering again schedules another success
    case kVictoryLevel:
      m.ReqComponent<Camera>(m.myPlayerCam).farClipPlane = kHiddenFarClip;
      m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(false);
      m.ReqComponent<Animator>(m.GlasssAnim).SetEnabled(true);
      ReqComponent<Animator>(Democar).Play("Victory 0");
      m.waitforsuccess2();
      Req(cam).SetActive(true);
      Deactivate();
      break;
    // Levels without a case of their own succeed at once, with no closing scene.
    default:
      m.Success();
      Deactivate();
      break;
  }
}

// Copies the rotation only; the position stays. Player must have been wired or found at the first
// frame.
void Destination1::SetPlayerRotation() { Req(Player).SetRotation(Req(cubeposition).Rotation()); }

void Destination1::Cloth() { Req(clothstatemet).SetActive(false); }

}  // namespace cb
