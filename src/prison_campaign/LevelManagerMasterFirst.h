#pragma once
// The prison campaign's level manager: sets the one gameplay scene up for the stored
// level index (outfit, body, weapons, car or on-foot start, opening demo, enemy
// totals), starts the mission, places the level content when the objective is
// acknowledged, and ends the level in success (the unlock rule) or failure. It also
// carries the pause, resume, home, restart and next-level buttons.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/animation/Animator.h"
#include "platform/scene/AssetNames.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/runtime/Component.h"
#include "platform/scene/Material.h"
#include "platform/engine/ui/Text.h"
#include "platform/runtime/PerWorld.h"

namespace cb {

class LevelManagerMasterFirst : public Component {
  CB_COMPONENT(LevelManagerMasterFirst)
 public:
  // The running manager; written at its first frame.
  static inline thread_local Ref<LevelManagerMasterFirst> ins;
  // Declared class-wide flag; nothing reads or writes it.
  static inline thread_local PerWorld<bool> nexttoselection;
  // Enemies killed in the running level (raised by the damage hooks).
  static inline thread_local PerWorld<int> KilledCounter;

  // The running manager, or a scene-data fault when no prison level runs.
  static LevelManagerMasterFirst& Running();

  ObjectRef success1;
  ObjectRef weaponsset;
  std::vector<ObjectRef> weapons;
  std::vector<ObjectRef> Levels;      // per level: content templates
  std::vector<ObjectRef> Objectives;  // per level: objective panels
  MaterialRef pent, shirt;
  MaterialRef prisonpent, simplepent, blackpent, greenpent;
  MaterialRef prisonshirt, blueshirt, simpleshirt, greenshirt;
  std::vector<ObjectRef> PlayerPosition;  // per level: start placements
  std::vector<ObjectRef> Carposition;
  ObjectRef Bag, hammer, hammerdemo, Showel, Showeldemo, Flowers;
  ObjectRef MonsterHanMagicStick;
  ObjectRef myPlayer;
  ObjectRef myPlayerCam;
  ObjectRef Shooter;
  ObjectRef FPSMain;
  ObjectRef RFPScanvas;
  ObjectRef DialogCanvas;
  ObjectRef Minimap;
  std::vector<ObjectRef> FPS_items;
  ObjectRef gatecollider;
  ObjectRef GlasssAnim;
  std::vector<int> Enemies;  // per level
  int TotalEnemies = 0;
  int killedEnemies = 0;
  Ref<Text> Levelss, totalenemy, killedenemy;
  std::vector<int> secondGroup;  // per level
  int MyGroup = 0;
  ObjectRef OpenLevel;
  ObjectRef SpawnPoint;
  ObjectRef OpenDemo;
  ObjectRef SpawnPointDemo;
  std::vector<ObjectRef> MyDemo;
  ObjectRef rcccnvs, rcccam, Car;
  ObjectRef Successpanel, Failpanel, Pausepanel;
  ObjectRef JoyStick, Run;
  Ref<AudioSource> MyType, custom;
  AudioClip mytypeclip, clearsound, enemyappear;
  ObjectRef crosshair, enemyshown;
  Avatar PrisonBoy, PrisonGirl, Monsteravat;
  Ref<Animator> Maincharacter;
  ObjectRef Man, Girl, Monster;
  ObjectRef coinimage;
  int levelno = 0;
  bool Once = false;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void MissionStart();
  void ObjectiveOk();
  void Success();
  void Failed();
  void Paused();
  void Resume();
  void Home();
  void Restart();
  void Next();
  void waitforsuccess();
  void waitforsuccess2();
  void victorytosucces();
  void Moree();

  // "MyCurrentLevel_First" as stored now.
  std::int32_t CurrentLevel() const;

  static void Describe(ClassBuilder<LevelManagerMasterFirst>& b) {
    using M = LevelManagerMasterFirst;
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

    b.Method("MissionStart", &M::MissionStart).Method("ObjectiveOk", &M::ObjectiveOk);
    b.Method("Success", &M::Success).Method("Failed", &M::Failed);
    b.Method("Paused", &M::Paused).Method("Resume", &M::Resume);
    b.Method("Home", &M::Home).Method("Restart", &M::Restart).Method("Next", &M::Next);
    b.Method("waitforsuccess", &M::waitforsuccess).Method("waitforsuccess2", &M::waitforsuccess2);
    b.Method("victorytosucces", &M::victorytosucces).Method("Moree", &M::Moree);
  }

 private:
  void ShowCarView();
  // The car's sixth child (hidden while paused), when the car is out.
  void ShowCarPauseChild(bool shown);
  void PlayerView(bool crosshairToo);
  AudioSource& OwnAudio() const;
};

}  // namespace cb
