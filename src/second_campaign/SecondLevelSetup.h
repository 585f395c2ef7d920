#pragma once
// The level table of the second campaign: what the level manager sets up for each
// level index at creation and at the first frame, which level-start cutscene it
// shows, and what acknowledging the objective switches on. The level ranges run
// open-ended, so an index past the last level gets the last level's row; a
// negative one gets the "left as the scene has it" row (the per-level arrays
// report both).
#include <array>
#include <cstdint>

namespace cb {

struct SecondLevelSetup {
  // At creation.
  bool tutorial = false;
  int firstWeapon = -1;      // -1: left as the scene has it
  int ownedAtCreation = -1;  // index into `weapons`, -1: none
  bool houseDestroyedAtCreation = false;
  bool prisonGirlHidden = false;  // she leaves at level 7
  // At the first frame.
  bool gatesOpen = false;                        // main gates 0 and 1 hidden
  std::array<int, 2> ownedAtFirstFrame{-1, -1};  // indices into `weapons`, -1: none
  bool controlsHidden = false;                   // joystick and run button
  int cutscene = -1;                             // entry of MyDemo, -1: the mission starts at once
  bool houseDestroyedWithCutscene = false;       // ... and the house interior's collider on
  // On acknowledging the objective.
  bool minimap = true;
};

const SecondLevelSetup& SecondLevelSetupFor(std::int32_t level);

}  // namespace cb
