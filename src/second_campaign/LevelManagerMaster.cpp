#include "second_campaign/LevelManagerMaster.h"

#include <limits>
#include <string>

#include "core/ProgressKeys.h"
#include "core/UnlockRules.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/physics/Collider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/engine/ui/Text.h"
#include "platform/packages/fps/WeaponSet.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/runtime/World.h"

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

constexpr int kOutfits = 4;              // "MyPlayer" 0..3 pick an outfit
constexpr int kPrisonGirlLeavesAt = 7;   // hidden from this level on
constexpr int kLastLevel = levels::kSecondCampaignLevels - 1;
constexpr double kSuccessDelay = 10.0;   // waitforsuccess

// Levels that start with a level-start cutscene, and which of MyDemo each creates.
int CutsceneOf(int level) {
  switch (level) {
    case 0: return 0;
    case 10: return 1;
    case 11: return 2;
    case 12: return 3;
    case 15: return 4;
    case 19: return 5;
    case 20: return 6;
    case 21: return 7;
    case 22: return 8;
    case 23: return 9;
    case 24: return 10;
    case 26: return 11;
    default: return -1;
  }
}

}  // namespace

int LevelManagerMaster::Level() { return world().Store().ReadInt(keys::kMyCurrentLevel); }

void LevelManagerMaster::FirstWeapon(int index) { ReqComponent<WeaponSet>(weaponsset).firstWeapon = index; }

void LevelManagerMaster::OwnsWeapon(int index) {
  ReqComponent<Weapon>(weapons, static_cast<std::size_t>(index)).owned = true;
}

void LevelManagerMaster::CreateCutscene(int index) {
  const GameObject& original = Req(MyDemo, static_cast<std::size_t>(index));
  OpenDemo = &world().Instantiate(original, Req(SpawnPointDemo));
}

void LevelManagerMaster::ShowDestroyedHouse() {
  Req(oldhouse).SetActive(false);
  Req(destroyhouse).SetActive(true);
}

void LevelManagerMaster::ApplyCreationColumn(int level) {
  if (level < 0) return;
  if (level == 0) {
    Req(tutorial).SetActive(true);
    OwnsWeapon(0);
  } else if (level == 14) {
    OwnsWeapon(2);
    ShowDestroyedHouse();
    FirstWeapon(7);
  } else if (level >= 20) {
    FirstWeapon(1);
    OwnsWeapon(0);
  } else if (level >= 3) {
    FirstWeapon(6);
    OwnsWeapon(1);
  }
}

bool LevelManagerMaster::ApplyFirstFrameColumn(int level) {
  if (level == 0) {
    OwnsWeapon(0);
    OwnsWeapon(1);
  } else if (level == 14) {
    Req(Run).SetActive(false);
    Req(JoyStick).SetActive(false);
  }
  const int cutscene = CutsceneOf(level);
  if (cutscene < 0) return false;
  CreateCutscene(cutscene);
  if (level == 22) {
    ShowDestroyedHouse();
    ReqComponent<Collider>(oldhouseinetrior).SetEnabled(true);
  }
  return true;
}

void LevelManagerMaster::OnCreated() {
  const int outfit = world().Store().ReadInt(keys::kMyPlayer);
  if (outfit >= 0 && outfit < kOutfits) {
    Req(MainBody).CopyPropertiesFrom(Req(PMatrailsbody, static_cast<std::size_t>(outfit)));
    Req(MainHead).CopyPropertiesFrom(Req(PMatrailshead, static_cast<std::size_t>(outfit)));
  }

  world().Instantiate(Req(Env), Req(EnvSpawnpoint));
  KilledCounter = 0;

  const int level = Level();
  ApplyCreationColumn(level);
  if (level >= kPrisonGirlLeavesAt) Req(prisongirl).SetActive(false);

  GameObject& player = Req(myPlayer);
  const GameObject& start = Req(PlayerPosition, static_cast<std::size_t>(level));
  player.SetPosition(start.Position());
  player.SetRotation(start.Rotation());
}

void LevelManagerMaster::OnFirstFrame() {
  ins = this;
  const int level = Level();
  TotalEnemies = At(Enemies, static_cast<std::size_t>(level));
  MyGroup = At(secondGroup, static_cast<std::size_t>(level));
  Req(Minimap).SetActive(false);
  if (level == 1 || level == 15) {
    Req(maingates, 0).SetActive(false);
    Req(maingates, 1).SetActive(false);
  }
  if (!ApplyFirstFrameColumn(level)) MissionStart();

  levelno = level + 1;
  Req(Levelss).SetText("Level No:" + std::to_string(levelno));
  Req(totalenemy).SetText("Enemies: " + std::to_string(TotalEnemies));
}

void LevelManagerMaster::OnFrame() { Req(killedenemy).SetText("/ " + std::to_string(KilledCounter.Get())); }

void LevelManagerMaster::MissionStart() {
  Req(DialogCanvas).SetActive(true);
  Req(Objectives, static_cast<std::size_t>(Level())).SetActive(true);
  if (GameObject* demo = OpenDemo.Get()) world().Destroy(*demo);
}

void LevelManagerMaster::ObjectiveOk() {
  const int level = Level();
  if (level != 0) Req(Minimap).SetActive(true);
  ReqComponent<Canvas>(RFPScanvas).SetEnabled(true);
  OpenLevel = &world().Instantiate(Req(Levels, static_cast<std::size_t>(level)), Req(SpawnPoint));
  Req(Objectives, static_cast<std::size_t>(level)).SetActive(false);
}

void LevelManagerMaster::Success() {
  Req(Successpanel).SetActive(true);
  ApplySecondCampaignUnlockRule(world().Store());
  world().SetTimeScale(0.0f);
}

void LevelManagerMaster::waitforsuccess() { ScheduleCall(&LevelManagerMaster::Success, kSuccessDelay); }

void LevelManagerMaster::Failed() {
  Req(Failpanel).SetActive(true);
  world().SetTimeScale(0.0f);
}

void LevelManagerMaster::Paused() {
  Req(Pausepanel).SetActive(true);
  world().SetTimeScale(0.0f);
}

void LevelManagerMaster::Resume() {
  Req(Pausepanel).SetActive(false);
  world().SetTimeScale(1.0f);
}

void LevelManagerMaster::Home() {
  world().LoadScene(scenes::kMainMenu);
  world().SetTimeScale(1.0f);
}

void LevelManagerMaster::Restart() {
  world().LoadScene(scenes::kMainGamePlay);
  world().SetTimeScale(1.0f);
}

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
