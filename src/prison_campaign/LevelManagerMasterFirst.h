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
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Text.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/PerWorld.h"
#include "platform/scene/AssetNames.h"
#include "platform/scene/Material.h"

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

  static void Describe(ClassBuilder<LevelManagerMasterFirst>& b);

 private:
  void ShowCarView();
  // The car's sixth child (hidden while paused), when the car is out.
  void ShowCarPauseChild(bool shown);
  void PlayerView(bool crosshairToo);
  AudioSource& OwnAudio() const;
};

}  // namespace cb
