#pragma once
// A destination volume of a prison level's route. Only the current volume of a
// chain is active; when the player enters it, it advances the level by one stage
// (a conversation, enemies released, out of the car or into it, the cash-machine
// cutaway, clothes and props, the stone-breaking spot, the end of the level),
// then as a rule shows the next volume and deactivates itself. The stage is chosen
// by the volume's flags, the first match winning.
#include <cstdint>
#include <vector>

#include "platform/runtime/Component.h"

namespace cb {

class LevelManagerMasterFirst;

class Destination1 : public Component {
  CB_COMPONENT(Destination1)
 public:
  // What an entry of the player does; the first matching flag wins.
  enum class Stage { EnemyRelease, Conversation, OutOfCar, IntoCar, CashMachine, Clothes, Stones, EndOfLevel };

  bool last = false;
  bool enemyon = false;
  bool forcar = false;
  bool atm = false;
  bool playertocar = false;
  bool cloths = false;
  bool Stones = false;
  std::vector<ObjectRef> NewEnemy;
  ObjectRef nextdestination;
  ObjectRef cam;
  ObjectRef fadeimg;
  ObjectRef Democar;
  ObjectRef Player;        // the first-person camera's placement; found by name at the first frame
  ObjectRef cubeposition;  // optional
  std::vector<ObjectRef> positions;
  ObjectRef clothstatemet;  // optional
  ObjectRef fpsplayer;      // optional

  Stage ChosenStage() const;

  void OnFirstFrame() override;
  void OnVolumeEnter(Collider& other) override;

  void SetPlayerRotation();
  void Cloth();
  void AfterAtm();
  void fpsoff();

  static void Describe(ClassBuilder<Destination1>& b);

 private:
  std::int32_t CurrentLevel() const;
  void ReleaseEnemies(LevelManagerMasterFirst& m);
  void Conversation(LevelManagerMasterFirst& m);
  void OutOfCar(LevelManagerMasterFirst& m, std::int32_t level);
  void IntoCar(LevelManagerMasterFirst& m, std::int32_t level);
  void CashMachine(LevelManagerMasterFirst& m);
  void Clothes(LevelManagerMasterFirst& m, std::int32_t level);
  void StoneSpot(LevelManagerMasterFirst& m, std::int32_t level);
  void EndOfLevel(LevelManagerMasterFirst& m, std::int32_t level);
  void Deactivate();
};

}  // namespace cb
