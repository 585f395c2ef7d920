#pragma once
// The second campaign's level manager: sets the shared gameplay scene up for the
// level under "MyCurrentLevel", starts the mission, places the level content when
// the objective is acknowledged, shows the enemy counter and ends the level. It also
// carries the pause, resume, home, restart and next-level buttons.
#include <vector>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Text.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/PerWorld.h"
#include "platform/scene/AssetNames.h"
#include "platform/scene/Material.h"

namespace cb {

class LevelManagerMaster : public Component {
  CB_COMPONENT(LevelManagerMaster)
 public:
  // The running instance, written at the first frame.
  static inline thread_local Ref<LevelManagerMaster> ins;
  // The running manager, or a scene-data fault when there is none.
  static LevelManagerMaster& Running();
  // Enemies killed in the running level; 0 at creation, raised per enemy death.
  static inline thread_local PerWorld<int> KilledCounter;

  ObjectRef weaponsset;                    // carries the WeaponSet
  std::vector<ObjectRef> weapons;          // Weapon objects; 0..2 get their owned flag per level
  std::vector<ObjectRef> Levels;           // per level: content template
  std::vector<ObjectRef> Objectives;       // per level: objective panel
  std::vector<MaterialRef> PMatrailsbody;  // four outfit body looks ("MyPlayer" 0..3)
  std::vector<MaterialRef> PMatrailshead;  // four outfit head looks
  MaterialRef MainBody;
  MaterialRef MainHead;
  std::vector<ObjectRef> PlayerPosition;  // per level: start placement
  ObjectRef myPlayer;
  ObjectRef myPlayerCam;  // declared, unused
  ObjectRef Shooter;      // melee fighters measure their distance to it in mode 1
  ObjectRef RFPScanvas;   // first-person controls; its Canvas is enabled on ObjectiveOk
  ObjectRef DialogCanvas;
  ObjectRef Minimap;
  ObjectRef prisongirl;
  ObjectRef oldhouse;
  ObjectRef destroyhouse;
  ObjectRef oldhouseinetrior;  // its collider is switched on in level 22
  std::vector<int> Enemies;    // per level
  int TotalEnemies = 0;
  int killedEnemies = 0;  // declared, unused
  Ref<Text> Levelss;
  Ref<Text> totalenemy;
  Ref<Text> killedenemy;
  std::vector<int> secondGroup;  // per level: kill count that brings the second group
  int MyGroup = 0;
  ObjectRef OpenLevel;  // set by the code
  ObjectRef SpawnPoint;
  ObjectRef OpenDemo;  // set by the code
  ObjectRef SpawnPointDemo;
  ObjectRef EnvSpawnpoint;
  ObjectRef Env;                  // template, instantiated in every level
  std::vector<ObjectRef> MyDemo;  // twelve level-start cutscene templates
  ObjectRef Successpanel;
  ObjectRef Failpanel;
  ObjectRef Pausepanel;
  ObjectRef JoyStick;
  ObjectRef Run;
  ObjectRef Zoom;  // declared, unused
  ObjectRef tutorial;
  ObjectRef turtorialcollider;  // declared, unused
  Ref<AudioSource> MyType;      // declared, unused
  Ref<AudioSource> custom;      // one-shot cue source of the level events and volumes
  AudioClip mytypeclip;         // declared, unused
  AudioClip clearsound;
  AudioClip enemyappear;
  std::vector<ObjectRef> maingates;
  int levelno = 0;
  bool Once = false;  // declared, unused

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void MissionStart();
  void ObjectiveOk();
  void Success();
  void waitforsuccess();
  void Failed();
  void Paused();
  void Resume();
  void Home();
  void Restart();
  void Next();

  static void Describe(ClassBuilder<LevelManagerMaster>& b);

 private:
  int Level();
  void FirstWeapon(int index);
  void OwnsWeapon(int index);
  void CreateCutscene(int index);
  void ShowDestroyedHouse();
  void ApplyCreationColumn(int level);
  // Returns whether the level waits for its cutscene to call MissionStart.
  bool ApplyFirstFrameColumn(int level);
};

}  // namespace cb
