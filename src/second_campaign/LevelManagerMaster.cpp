/*
 * Sets a level up in stages, each reading the level index from the progress store. Creation
 * dresses the player, places the environment and moves the player to the start; the first frame
 * publishes the manager, loads the enemy totals and either creates a cutscene or calls
 * MissionStart. MissionStart shows the objective, and ObjectiveOk then places the level content.
 * Rows of the SecondLevelSetup table decide what differs between levels. The result and pause
 * panels stop time through the world's time scale, and Resume and the scene-changing buttons set
 * it back to 1.
 */
#include "second_campaign/LevelManagerMaster.h"

#include <limits>
#include <string>

#include "combat/FighterTargets.h"
#include "core/ProgressKeys.h"
#include "core/UnlockRules.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Text.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/packages/fps/WeaponSet.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "second_campaign/SecondLevelSetup.h"

namespace cb {

CB_DEFINE_COMPONENT(LevelManagerMaster)

void LevelManagerMaster::Describe(ClassBuilder<LevelManagerMaster>& b) {
  b.Field("weaponsset", &LevelManagerMaster::weaponsset)
      .Field("weapons", &LevelManagerMaster::weapons)
      .Field("Levels", &LevelManagerMaster::Levels)
      .Field("Objectives", &LevelManagerMaster::Objectives)
      .Field("PMatrailsbody", &LevelManagerMaster::PMatrailsbody)
      .Field("PMatrailshead", &LevelManagerMaster::PMatrailshead)
      .Field("MainBody", &LevelManagerMaster::MainBody)
      .Field("MainHead", &LevelManagerMaster::MainHead)
      .Field("PlayerPosition", &LevelManagerMaster::PlayerPosition)
      .Field("myPlayer", &LevelManagerMaster::myPlayer)
      .Field("myPlayerCam", &LevelManagerMaster::myPlayerCam)
      .Field("Shooter", &LevelManagerMaster::Shooter)
      .Field("RFPScanvas", &LevelManagerMaster::RFPScanvas)
      .Field("DialogCanvas", &LevelManagerMaster::DialogCanvas)
      .Field("Minimap", &LevelManagerMaster::Minimap)
      .Field("prisongirl", &LevelManagerMaster::prisongirl)
      .Field("oldhouse", &LevelManagerMaster::oldhouse)
      .Field("destroyhouse", &LevelManagerMaster::destroyhouse)
      .Field("oldhouseinetrior", &LevelManagerMaster::oldhouseinetrior)
      .Field("Enemies", &LevelManagerMaster::Enemies)
      .Field("TotalEnemies", &LevelManagerMaster::TotalEnemies)
      .Field("killedEnemies", &LevelManagerMaster::killedEnemies)
      .Field("Levelss", &LevelManagerMaster::Levelss)
      .Field("totalenemy", &LevelManagerMaster::totalenemy)
      .Field("killedenemy", &LevelManagerMaster::killedenemy)
      .Field("secondGroup", &LevelManagerMaster::secondGroup)
      .Field("MyGroup", &LevelManagerMaster::MyGroup)
      .Field("OpenLevel", &LevelManagerMaster::OpenLevel)
      .Field("SpawnPoint", &LevelManagerMaster::SpawnPoint)
      .Field("OpenDemo", &LevelManagerMaster::OpenDemo)
      .Field("SpawnPointDemo", &LevelManagerMaster::SpawnPointDemo)
      .Field("EnvSpawnpoint", &LevelManagerMaster::EnvSpawnpoint)
      .Field("Env", &LevelManagerMaster::Env)
      .Field("MyDemo", &LevelManagerMaster::MyDemo)
      .Field("Successpanel", &LevelManagerMaster::Successpanel)
      .Field("Failpanel", &LevelManagerMaster::Failpanel)
      .Field("Pausepanel", &LevelManagerMaster::Pausepanel)
      .Field("JoyStick", &LevelManagerMaster::JoyStick)
      .Field("Run", &LevelManagerMaster::Run)
      .Field("Zoom", &LevelManagerMaster::Zoom)
      .Field("tutorial", &LevelManagerMaster::tutorial)
      .Field("turtorialcollider", &LevelManagerMaster::turtorialcollider)
      .Field("MyType", &LevelManagerMaster::MyType)
      .Field("custom", &LevelManagerMaster::custom)
      .Field("mytypeclip", &LevelManagerMaster::mytypeclip)
      .Field("clearsound", &LevelManagerMaster::clearsound)
      .Field("enemyappear", &LevelManagerMaster::enemyappear)
      .Field("maingates", &LevelManagerMaster::maingates)
      .Field("levelno", &LevelManagerMaster::levelno)
      .Field("Once", &LevelManagerMaster::Once);
  b.Method("MissionStart", &LevelManagerMaster::MissionStart)
      .Method("ObjectiveOk", &LevelManagerMaster::ObjectiveOk)
      .Method("Success", &LevelManagerMaster::Success)
      .Method("waitforsuccess", &LevelManagerMaster::waitforsuccess)
      .Method("Failed", &LevelManagerMaster::Failed)
      .Method("Paused", &LevelManagerMaster::Paused)
      .Method("Resume", &LevelManagerMaster::Resume)
      .Method("Home", &LevelManagerMaster::Home)
      .Method("Restart", &LevelManagerMaster::Restart)
      .Method("Next", &LevelManagerMaster::Next);
}

namespace {

constexpr int kOutfits = 4;  // "MyPlayer" 0..3 pick an outfit
// Level indexes start at 0, so the last one is the count minus one.
constexpr int kLastLevel = levels::kSecondCampaignLevels - 1;
constexpr double kSuccessDelay = 10.0;  // waitforsuccess

}  // namespace

// Works from OnFirstFrame on, where ins is set; during OnCreated the new manager can't be found
// this way yet.
LevelManagerMaster& LevelManagerMaster::Running() {
  if (LevelManagerMaster* m = ins.Get()) return *m;
  throw SceneDataFault("LevelManagerMaster.ins", "no second-campaign level manager is running in this scene");
}

// Reads the store at each call instead of caching, so the stages agree only while nobody writes
// the index between them. Next writes it just before it leaves the scene.
int LevelManagerMaster::Level() { return world().Store().ReadInt(keys::kMyCurrentLevel); }

void LevelManagerMaster::FirstWeapon(int index) { ReqComponent<WeaponSet>(weaponsset).firstWeapon = index; }

// Callers must filter out the table's -1 for "none" first, because the cast would turn it into a
// huge index.
void LevelManagerMaster::OwnsWeapon(int index) {
  ReqComponent<Weapon>(weapons, static_cast<std::size_t>(index)).owned = true;
}

// Keeps the copy in OpenDemo so that MissionStart can destroy it when the mission begins.
void LevelManagerMaster::CreateCutscene(int index) {
  const GameObject& original = Req(MyDemo, static_cast<std::size_t>(index));
  OpenDemo = &world().Instantiate(original, Req(SpawnPointDemo));
}

void LevelManagerMaster::ShowDestroyedHouse() {
  Req(oldhouse).SetActive(false);
  Req(destroyhouse).SetActive(true);
}

// Level 3 gets first weapon 6 and ownership of weapon 1, with house and girl untouched. Level 14
// gets first weapon 7, weapon 2 and the destroyed house, and the girl is hidden because she leaves
// from level 7 on. Levels 1 and 2 change nothing here.
void LevelManagerMaster::ApplyCreationColumn(int level) {
  const SecondLevelSetup& setup = SecondLevelSetupFor(level);
  if (setup.tutorial) Req(tutorial).SetActive(true);
  if (setup.firstWeapon >= 0) FirstWeapon(setup.firstWeapon);
  if (setup.ownedAtCreation >= 0) OwnsWeapon(setup.ownedAtCreation);
  if (setup.houseDestroyedAtCreation) ShowDestroyedHouse();
  if (setup.prisonGirlHidden) Req(prisongirl).SetActive(false);
}

// Level 22 creates cutscene 8, swaps the houses and returns true, so the mission waits. Level 14
// hides the touch controls but has no cutscene, so it returns false and the mission starts at
// once.
bool LevelManagerMaster::ApplyFirstFrameColumn(int level) {
  const SecondLevelSetup& setup = SecondLevelSetupFor(level);
  if (setup.gatesOpen) {
    Req(maingates, 0).SetActive(false);
    Req(maingates, 1).SetActive(false);
  }
  for (int weapon : setup.ownedAtFirstFrame)
    if (weapon >= 0) OwnsWeapon(weapon);
  if (setup.controlsHidden) {
    Req(Run).SetActive(false);
    Req(JoyStick).SetActive(false);
  }
  // Leaves before the house step, so houseDestroyedWithCutscene has an effect only in a row that
  // also names a cutscene.
  if (setup.cutscene < 0) return false;
  CreateCutscene(setup.cutscene);
  if (setup.houseDestroyedWithCutscene) {
    ShowDestroyedHouse();
    ReqComponent<Collider>(oldhouseinetrior).SetEnabled(true);
  }
  return true;
}

void LevelManagerMaster::OnCreated() {
  const int outfit = world().Store().ReadInt(keys::kMyPlayer);
  // A stored outfit outside 0 to 3 is ignored, and the body and head materials keep the look they
  // have.
  if (outfit >= 0 && outfit < kOutfits) {
    Req(MainBody).CopyPropertiesFrom(Req(PMatrailsbody, static_cast<std::size_t>(outfit)));
    Req(MainHead).CopyPropertiesFrom(Req(PMatrailshead, static_cast<std::size_t>(outfit)));
  }

  world().Instantiate(Req(Env), Req(EnvSpawnpoint));
  // The counter is static, so creating a new manager doesn't reset it. Kills left over from an
  // earlier run would otherwise distort the comparisons in LevelHandler.
  KilledCounter = 0;

  const int level = Level();
  ApplyCreationColumn(level);

  GameObject& player = Req(myPlayer);
  // The setup table accepts an index outside the campaign, but this per-level array doesn't and
  // reports it.
  const GameObject& start = Req(PlayerPosition, static_cast<std::size_t>(level));
  player.SetPosition(start.Position());
  player.SetRotation(start.Rotation());
}

void LevelManagerMaster::OnFirstFrame() {
  ins = this;
  FighterTargets::second.Publish(*this, Shooter);
  const int level = Level();
  // LevelHandler compares the kill count with these two values on each frame, so they are set for
  // this level before any mission starts.
  TotalEnemies = At(Enemies, static_cast<std::size_t>(level));
  MyGroup = At(secondGroup, static_cast<std::size_t>(level));
  Req(Minimap).SetActive(false);
  // A level with a cutscene skips this call; its mission begins when MissionStart is called later.
  if (!ApplyFirstFrameColumn(level)) MissionStart();

  // The label counts from one: index 0 is shown as "Level No:1".
  levelno = level + 1;
  Req(Levelss).SetText("Level No:" + std::to_string(levelno));
  Req(totalenemy).SetText("Enemies: " + std::to_string(TotalEnemies));
}

void LevelManagerMaster::OnFrame() { Req(killedenemy).SetText("/ " + std::to_string(KilledCounter.Get())); }

// Serves both ways into a mission. After a cutscene it removes the copy held in OpenDemo; without
// one OpenDemo is empty and just the dialog and objective appear.
void LevelManagerMaster::MissionStart() {
  Req(DialogCanvas).SetActive(true);
  Req(Objectives, static_cast<std::size_t>(Level())).SetActive(true);
  if (GameObject* demo = OpenDemo.Get()) world().Destroy(*demo);
}

// Must run once per mission, as each call places another copy of the level content. The minimap,
// off since the first frame, comes on except in the tutorial, whose row disables it.
void LevelManagerMaster::ObjectiveOk() {
  const int level = Level();
  if (SecondLevelSetupFor(level).minimap) Req(Minimap).SetActive(true);
  ReqComponent<Canvas>(RFPScanvas).SetEnabled(true);
  OpenLevel = &world().Instantiate(Req(Levels, static_cast<std::size_t>(level)), Req(SpawnPoint));
  Req(Objectives, static_cast<std::size_t>(level)).SetActive(false);
}

// Applies the unlock rule as soon as the level is won, whichever button is pressed afterwards. The
// current level index stays as it is until Next.
void LevelManagerMaster::Success() {
  Req(Successpanel).SetActive(true);
  ApplySecondCampaignUnlockRule(world().Store());
  world().SetTimeScale(0.0f);
}

// Returns at once; the success panel follows ten seconds later through the scheduled call.
void LevelManagerMaster::waitforsuccess() { ScheduleCall(&LevelManagerMaster::Success, kSuccessDelay); }

void LevelManagerMaster::Failed() {
  Req(Failpanel).SetActive(true);
  world().SetTimeScale(0.0f);
}

void LevelManagerMaster::Paused() {
  Req(Pausepanel).SetActive(true);
  world().SetTimeScale(0.0f);
}

// Reverses both steps of Paused: the panel goes and time runs again.
void LevelManagerMaster::Resume() {
  Req(Pausepanel).SetActive(false);
  world().SetTimeScale(1.0f);
}

// The time scale belongs to the world, not to this component. The panels leave it at 0, so without
// the reset the next scene could start frozen.
void LevelManagerMaster::Home() {
  world().LoadScene(scenes::kMainMenu);
  world().SetTimeScale(1.0f);
}

// Leaves the stored index alone, so the reloaded scene sets up the same level again.
void LevelManagerMaster::Restart() {
  world().LoadScene(scenes::kMainGamePlay);
  world().SetTimeScale(1.0f);
}

// From level 3 it stores 4 and opens the player selection. From the last level it stores
// kLastLevel + 1 and goes to the main menu, since no level has that index.
void LevelManagerMaster::Next() {
  ProgressStore& store = world().Store();
  const int level = store.ReadInt(keys::kMyCurrentLevel);
  // A hand-edited store may hold the largest index; there is no level after it.
  const int next = level < std::numeric_limits<int>::max() ? level + 1 : level;
  store.WriteInt(keys::kMyCurrentLevel, next);
  world().LoadScene(next <= kLastLevel ? scenes::kPlayerSelection : scenes::kMainMenu);
  world().SetTimeScale(1.0f);
}

}  // namespace cb
