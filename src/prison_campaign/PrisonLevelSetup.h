#pragma once
// The level table of the prison campaign: what the level manager sets up for each
// level index at creation, which opening demo it shows, and what acknowledging the
// objective switches on. Levels outside 0..34 get the "left as the scene has it"
// row, so a bad stored index changes nothing here (the per-level arrays report it).
#include <cstdint>

namespace cb {

struct PrisonLevelSetup {
  enum class Outfit : std::uint8_t { Keep, Simple, Prison };
  enum class Body : std::uint8_t { Keep, Girl, Monster };
  enum class Acknowledge : std::uint8_t {
    PlayerView,    // first-person view, minimap on the player camera
    Car,           // the car at Carposition[carPosition]
    DriveOn,       // level 0: the car is already out; minimap follows it
    HideControls,  // level 6: no minimap, no first-person controls
  };

  Outfit outfit = Outfit::Keep;
  bool showFirstPerson = false;
  int firstWeapon = -1;  // -1: left as the scene has it
  int ownedWeapon = -1;  // index into `weapons`, -1: none
  Body body = Body::Keep;
  bool showMagicStick = false;
  bool startsInCar = false;      // level 0
  bool hideGate = false;         // level 2
  bool disableControls = false;  // levels 0 and 6: the controls canvas starts off
  int demo = -1;                 // entry of MyDemo, -1: the mission starts at once
  Acknowledge acknowledge = Acknowledge::PlayerView;
  bool crosshair = false;  // the player view also shows crosshair and enemy counter
  int carPosition = -1;    // entry of Carposition for Acknowledge::Car
};

const PrisonLevelSetup& PrisonLevelSetupFor(std::int32_t level);

}  // namespace cb
