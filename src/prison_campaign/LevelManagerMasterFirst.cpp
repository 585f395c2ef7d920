/*
 * Takes one prison level from the stored index through three stages. OnCreated dresses and places
 * the player behind a nearly closed view, OnFirstFrame publishes the manager and either starts the
 * mission or spawns a demo, and ObjectiveOk switches to the level's view and spawns its content.
 * Each stage reads the index from the store again and follows the row that PrisonLevelSetupFor
 * returns for it. Success, Failed and Paused stop time with a time scale of 0, and Resume, Home,
 * Restart and Next put it back to 1. Next also moves the stored index on.
 */
#include "prison_campaign/LevelManagerMasterFirst.h"

#include <limits>
#include <string>

#include "combat/FighterTargets.h"
#include "core/ProgressKeys.h"
#include "core/UnlockRules.h"
#include "core/WebLinks.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/minimap/Minimap.h"
#include "platform/engine/services/AppServices.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/view/Camera.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/packages/fps/WeaponSet.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "prison_campaign/PrisonLevelSetup.h"

namespace cb {

CB_DEFINE_COMPONENT(LevelManagerMasterFirst)

void LevelManagerMasterFirst::Describe(ClassBuilder<LevelManagerMasterFirst>& b) {
  using M = LevelManagerMasterFirst;
  // The quoted names are separate from the member pointers, so renaming a member in C++ leaves its
  // registered name as it was. Changing a quoted name changes what the field is known by.
  b.Field("success1", &M::success1).Field("weaponsset", &M::weaponsset).Field("weapons", &M::weapons);
  b.Field("Levels", &M::Levels).Field("Objectives", &M::Objectives);
  b.Field("pent", &M::pent).Field("shirt", &M::shirt);
  b.Field("prisonpent", &M::prisonpent).Field("simplepent", &M::simplepent);
  b.Field("blackpent", &M::blackpent).Field("greenpent", &M::greenpent);
  b.Field("prisonshirt", &M::prisonshirt).Field("blueshirt", &M::blueshirt);
  b.Field("simpleshirt", &M::simpleshirt).Field("greenshirt", &M::greenshirt);
  b.Field("PlayerPosition", &M::PlayerPosition).Field("Carposition", &M::Carposition);
  b.Field("Bag", &M::Bag).Field("hammer", &M::hammer).Field("hammerdemo", &M::hammerdemo);
  b.Field("Showel", &M::Showel).Field("Showeldemo", &M::Showeldemo).Field("Flowers", &M::Flowers);
  b.Field("MonsterHanMagicStick", &M::MonsterHanMagicStick);
  b.Field("myPlayer", &M::myPlayer).Field("myPlayerCam", &M::myPlayerCam).Field("Shooter", &M::Shooter);
  b.Field("FPSMain", &M::FPSMain).Field("RFPScanvas", &M::RFPScanvas).Field("DialogCanvas", &M::DialogCanvas);
  b.Field("Minimap", &M::Minimap).Field("FPS_items", &M::FPS_items);
  b.Field("gatecollider", &M::gatecollider).Field("GlasssAnim", &M::GlasssAnim);
  b.Field("Enemies", &M::Enemies).Field("TotalEnemies", &M::TotalEnemies).Field("killedEnemies", &M::killedEnemies);
  b.Field("Levelss", &M::Levelss).Field("totalenemy", &M::totalenemy).Field("killedenemy", &M::killedenemy);
  b.Field("secondGroup", &M::secondGroup).Field("MyGroup", &M::MyGroup);
  b.Field("OpenLevel", &M::OpenLevel).Field("SpawnPoint", &M::SpawnPoint);
  b.Field("OpenDemo", &M::OpenDemo).Field("SpawnPointDemo", &M::SpawnPointDemo).Field("MyDemo", &M::MyDemo);
  b.Field("rcccnvs", &M::rcccnvs).Field("rcccam", &M::rcccam).Field("Car", &M::Car);
  b.Field("Successpanel", &M::Successpanel).Field("Failpanel", &M::Failpanel).Field("Pausepanel", &M::Pausepanel);
  b.Field("JoyStick", &M::JoyStick).Field("Run", &M::Run);
  b.Field("MyType", &M::MyType).Field("custom", &M::custom);
  b.Field("mytypeclip", &M::mytypeclip).Field("clearsound", &M::clearsound).Field("enemyappear", &M::enemyappear);
  b.Field("crosshair", &M::crosshair).Field("enemyshown", &M::enemyshown);
  b.Field("PrisonBoy", &M::PrisonBoy).Field("PrisonGirl", &M::PrisonGirl).Field("Monsteravat", &M::Monsteravat);
  b.Field("Maincharacter", &M::Maincharacter);
  b.Field("Man", &M::Man).Field("Girl", &M::Girl).Field("Monster", &M::Monster);
  b.Field("coinimage", &M::coinimage).Field("levelno", &M::levelno).Field("Once", &M::Once);

  // On levels with a demo OnFirstFrame does not call MissionStart, so the mission waits for a
  // separate call to it.
  b.Method("MissionStart", &M::MissionStart).Method("ObjectiveOk", &M::ObjectiveOk);
  b.Method("Success", &M::Success).Method("Failed", &M::Failed);
  b.Method("Paused", &M::Paused).Method("Resume", &M::Resume);
  b.Method("Home", &M::Home).Method("Restart", &M::Restart).Method("Next", &M::Next);
  b.Method("waitforsuccess", &M::waitforsuccess).Method("waitforsuccess2", &M::waitforsuccess2);
  b.Method("victorytosucces", &M::victorytosucces).Method("Moree", &M::Moree);
}

namespace {
// The first-person view draws nothing until the objective is acknowledged.
constexpr float kBlindFarClip = 0.01f;
constexpr float kPlayerViewFarClip = 200.0f;
// Level 0 is played through the car camera, so the player camera opens only to 0.1 here instead of
// 200.
constexpr float kLevel0AcknowledgedFarClip = 0.1f;
// The car's child that pausing hides (and resuming shows again).
constexpr std::size_t kCarPauseChild = 5;
// Level 0 sets its weapon at the first frame rather than at creation.
constexpr int kLevel0FirstWeapon = 7;
constexpr int kLevel0OwnedWeapon = 1;
}  // namespace

// Throws instead of returning null, so callers need no check. ins is written in OnFirstFrame, so a
// call made while this object is still in OnCreated cannot find it yet.
LevelManagerMasterFirst& LevelManagerMasterFirst::Running() {
  if (LevelManagerMasterFirst* m = ins.Get()) return *m;
  throw SceneDataFault("LevelManagerMasterFirst.ins", "no prison level manager is running in this scene");
}

// Nothing is cached: after Next has written the store, this returns the new level even though the
// old level's objects are still the ones in the fields.
std::int32_t LevelManagerMasterFirst::CurrentLevel() const {
  return world().Store().ReadInt(keys::kMyCurrentLevelFirst);
}

AudioSource& LevelManagerMasterFirst::OwnAudio() const {
  if (auto* source = GetComponent<AudioSource>()) return *source;
  throw SceneDataFault("(own object)", "object " + gameObject().Path() + " has no AudioSource component");
}

void LevelManagerMasterFirst::OnCreated() {
  Req(crosshair).SetActive(false);
  // The counter is class-wide and not part of this object, so kills from an earlier level could
  // carry over without this reset.
  KilledCounter = 0;

  const std::int32_t level = CurrentLevel();
  const PrisonLevelSetup& setup = PrisonLevelSetupFor(level);

  switch (setup.outfit) {
    case PrisonLevelSetup::Outfit::Simple:
      // The look is copied into pent and shirt themselves; the references stay the same. Keep
      // therefore leaves whatever properties the two materials already hold.
      Req(pent).CopyPropertiesFrom(Req(simplepent));
      Req(shirt).CopyPropertiesFrom(Req(simpleshirt));
      break;
    case PrisonLevelSetup::Outfit::Prison:
      Req(pent).CopyPropertiesFrom(Req(prisonpent));
      Req(shirt).CopyPropertiesFrom(Req(prisonshirt));
      break;
    case PrisonLevelSetup::Outfit::Keep: break;
  }
  if (setup.showFirstPerson) Req(FPSMain).SetActive(true);
  // Tested against 0 because 0 is a real choice: level 2 asks for first weapon 0, while -1 leaves
  // the scene's value alone.
  if (setup.firstWeapon >= 0) ReqComponent<WeaponSet>(weaponsset).firstWeapon = setup.firstWeapon;
  if (setup.ownedWeapon >= 0) ReqComponent<Weapon>(weapons, setup.ownedWeapon).owned = true;

  if (setup.startsInCar) {
    ShowCarView();
    Req(Minimap).SetActive(true);
  }
  if (setup.disableControls) ReqComponent<Canvas>(RFPScanvas).SetEnabled(false);
  if (setup.hideGate) Req(gatecollider).SetActive(false);
  if (setup.body != PrisonLevelSetup::Body::Keep) {
    // Keep is already ruled out, so anything but Girl means Monster here. The avatar and the
    // visible body have to change together, with Man hidden so that two bodies do not show at
    // once.
    const bool girl = setup.body == PrisonLevelSetup::Body::Girl;
    Req(Maincharacter).avatar = girl ? PrisonGirl : Monsteravat;
    Req(Man).SetActive(false);
    Req(girl ? Girl : Monster).SetActive(true);
  }
  if (setup.showMagicStick) Req(MonsterHanMagicStick).SetActive(true);

  // Runs for every row, even one that changes nothing else, so PlayerPosition needs an entry for
  // each level. A stored -1 becomes the largest size_t in the cast and so matches no entry.
  Req(FPSMain).PlaceAt(Req(PlayerPosition, static_cast<std::size_t>(level)));
  ReqComponent<Camera>(myPlayerCam).farClipPlane = kBlindFarClip;
}

void LevelManagerMasterFirst::OnFirstFrame() {
  ins = this;
  FighterTargets::prison.Publish(*this, Shooter);
  const std::int32_t level = CurrentLevel();
  TotalEnemies = At(Enemies, static_cast<std::size_t>(level));
  MyGroup = At(secondGroup, static_cast<std::size_t>(level));
  // Undoes the minimap that OnCreated switched on for a car start. Level 0 gets it back right
  // after MissionStart; the other levels wait for ObjectiveOk.
  Req(Minimap).SetActive(false);

  const PrisonLevelSetup& setup = PrisonLevelSetupFor(level);
  if (level == 0) {
    ReqComponent<WeaponSet>(weaponsset).firstWeapon = kLevel0FirstWeapon;
    ReqComponent<Weapon>(weapons, kLevel0OwnedWeapon).owned = true;
    MissionStart();
    Req(Minimap).SetActive(true);
  } else if (setup.demo >= 0) {
    // Only level 1 silences the manager's own sound during its demo. MissionStart plays it again
    // when the demo is over.
    if (level == 1) OwnAudio().Stop();
    // The spawned demo is kept in OpenDemo so that MissionStart can destroy it later.
    OpenDemo = &world().Instantiate(Req(MyDemo, static_cast<std::size_t>(setup.demo)), Req(SpawnPointDemo));
  } else {
    MissionStart();
  }

  // The index counts from 0 and the label from 1: stored level 0 shows as "Level No:1".
  levelno = level + 1;
  Req(Levelss).SetText("Level No:" + std::to_string(levelno));
  Req(totalenemy).SetText("Enemies: " + std::to_string(TotalEnemies));
}

// Rewritten every frame from the class-wide KilledCounter, not from the killedEnemies field, so a
// kill shows without anyone having to notify the manager.
void LevelManagerMasterFirst::OnFrame() { Req(killedenemy).SetText("/ " + std::to_string(KilledCounter.Get())); }

void LevelManagerMasterFirst::MissionStart() {
  OwnAudio().Play();
  Req(DialogCanvas).SetActive(true);
  Req(Objectives, static_cast<std::size_t>(CurrentLevel())).SetActive(true);
  // OpenDemo is empty on levels that start at once, and then there is nothing to destroy.
  if (GameObject* demo = OpenDemo.Get()) world().Destroy(*demo);
}

void LevelManagerMasterFirst::PlayerView(bool crosshairToo) {
  // The field Minimap hides the component type of the same name inside this class, so the type has
  // to be written as cb::Minimap.
  ReqComponent<cb::Minimap>(Minimap).SetTarget(&Req(myPlayerCam));
  Req(Minimap).SetActive(true);
  ReqComponent<Canvas>(RFPScanvas).SetEnabled(true);
  // Ends the near-blind view set in OnCreated. Until this line runs the camera reaches only 0.01.
  ReqComponent<Camera>(myPlayerCam).farClipPlane = kPlayerViewFarClip;
  if (crosshairToo) {
    Req(crosshair).SetActive(true);
    Req(enemyshown).SetActive(true);
  }
}

void LevelManagerMasterFirst::ShowCarView() {
  Req(rcccnvs).SetActive(true);
  Req(rcccam).SetActive(true);
  Req(Car).SetActive(true);
  // The player's listener goes off before the car camera's comes on, so the two are not enabled
  // together.
  ReqComponent<AudioListener>(myPlayerCam).SetEnabled(false);
  ReqComponent<AudioListener>(rcccam).SetEnabled(true);
}

// The table row picks the view, then the same steps follow for all levels: the content is spawned
// and the objective panel hidden. Each call spawns another copy of the content, so it belongs to
// one acknowledgement per level.
void LevelManagerMasterFirst::ObjectiveOk() {
  const std::int32_t level = CurrentLevel();
  const PrisonLevelSetup& setup = PrisonLevelSetupFor(level);
  switch (setup.acknowledge) {
    case PrisonLevelSetup::Acknowledge::PlayerView: PlayerView(setup.crosshair); break;
    case PrisonLevelSetup::Acknowledge::Car:
      ShowCarView();
      // carPosition is an entry of Carposition and not the level: level 13, for example, uses
      // entry 2. Only rows with Acknowledge::Car fill it in.
      Req(Car).PlaceAt(Req(Carposition, static_cast<std::size_t>(setup.carPosition)));
      ReqComponent<cb::Minimap>(Minimap).SetTarget(&Req(Car));
      Req(Minimap).SetActive(true);
      break;
    case PrisonLevelSetup::Acknowledge::DriveOn:
      // OnCreated already brought the car out for level 0, so it is neither shown nor moved here
      // and keeps its present place.
      ReqComponent<Camera>(myPlayerCam).farClipPlane = kLevel0AcknowledgedFarClip;
      ReqComponent<cb::Minimap>(Minimap).SetTarget(&Req(Car));
      Req(Minimap).SetActive(true);
      break;
    case PrisonLevelSetup::Acknowledge::HideControls:
      // The far clip is left alone on this path, so the player camera stays at the 0.01 from
      // OnCreated.
      Req(Minimap).SetActive(false);
      ReqComponent<Canvas>(RFPScanvas).SetEnabled(false);
      break;
  }
  const auto index = static_cast<std::size_t>(level);
  OpenLevel = &world().Instantiate(Req(Levels, index), Req(SpawnPoint));
  Req(Objectives, index).SetActive(false);
}

void LevelManagerMasterFirst::Success() {
  Req(Car).SetActive(false);
  Req(Successpanel).SetActive(true);
  ApplyPrisonUnlockRule(world().Store());
  world().SetTimeScale(0.0f);
}

void LevelManagerMasterFirst::Failed() {
  world().SetListenerVolume(0.0f);
  Req(Failpanel).SetActive(true);
  world().SetTimeScale(0.0f);
}

void LevelManagerMasterFirst::ShowCarPauseChild(bool shown) {
  GameObject& car = Req(Car);
  // On levels played on foot the car may be inactive, and pausing then has nothing to hide. Only
  // an active car without the child is reported as a scene fault.
  if (!car.ActiveInHierarchy()) return;
  GameObject* child = car.Child(kCarPauseChild);
  if (!child) FailField(&Car, "object " + car.Path() + " has no sixth child (the one pausing hides)");
  child->SetActive(shown);
}

void LevelManagerMasterFirst::Paused() {
  ShowCarPauseChild(false);
  Req(Pausepanel).SetActive(true);
  world().SetTimeScale(0.0f);
}

void LevelManagerMasterFirst::Resume() {
  ShowCarPauseChild(true);
  Req(Pausepanel).SetActive(false);
  world().SetListenerVolume(1.0f);
  world().SetTimeScale(1.0f);
}

void LevelManagerMasterFirst::Home() {
  world().LoadScene(scenes::kMainMenukyn);
  world().SetListenerVolume(1.0f);
  world().SetTimeScale(1.0f);
}

void LevelManagerMasterFirst::Restart() {
  world().LoadScene(scenes::kGamePlaykyn);
  world().SetTimeScale(1.0f);
}

void LevelManagerMasterFirst::Next() {
  ProgressStore& store = world().Store();
  const std::int32_t level = store.ReadInt(keys::kMyCurrentLevelFirst);
  // A hand-edited store may hold the largest index; there is no level after it.
  const std::int32_t next = level < std::numeric_limits<std::int32_t>::max() ? level + 1 : level;
  // Stored before any scene is loaded, because the gameplay scene sets itself up from this value.
  store.WriteInt(keys::kMyCurrentLevelFirst, next);
  // Three ways on. From level 34 next is 35, which equals kPrisonLevels, and the shooting game
  // follows. In mode 5 the step past its last prison level goes to the main menu instead. Any
  // other value reloads the gameplay scene for the new level.
  if (next == levels::kPrisonLevels) world().LoadScene(scenes::kShootingGame);
  else if (next == levels::kMode5LastPrisonLevel + 1 && store.ReadInt(keys::kMyMode) == modes::kMode5)
    world().LoadScene(scenes::kMainMenukyn);
  else world().LoadScene(scenes::kGamePlaykyn);
  world().SetTimeScale(1.0f);
  world().SetListenerVolume(1.0f);
}

// Both waits end in the same Success and differ only in the delay, 10.0 here against 4.0 below.
// victorytosucces only shows the success1 object and does not end the level.
void LevelManagerMasterFirst::waitforsuccess() { ScheduleCall(&LevelManagerMasterFirst::Success, 10.0); }
void LevelManagerMasterFirst::waitforsuccess2() { ScheduleCall(&LevelManagerMasterFirst::Success, 4.0); }
void LevelManagerMasterFirst::victorytosucces() { Req(success1).SetActive(true); }

void LevelManagerMasterFirst::Moree() { world().Service<AppServices>().OpenUrl(std::string(weblinks::kMoreGames)); }

}  // namespace cb
