#pragma once
// The names the whole game shares: progress keys, mode numbers, level counts and
// scene names. Every spelling here is part of the stored data or the scene set, so it
// must not change (including "SelectedCharactor" and the spaces in scene names).
#include <cstdint>
#include <string>
#include <string_view>

namespace cb {

// Keys of the progress store. Every value is a signed 32-bit integer; absent reads 0.
namespace keys {

inline constexpr std::string_view kMyMode = "MyMode";  // mode number, modes::
inline constexpr std::string_view kMyCurrentLevelFirst =
    "MyCurrentLevel_First";  // prison level index 0..34 (35 after the last)
inline constexpr std::string_view kMyCurrentLevel =
    "MyCurrentLevel";                                // second-campaign index 0..29 (30 after the last)
inline constexpr std::string_view kLock2 = "Lock2";  // prison unlock mark: index i is open when i <= Lock2
inline constexpr std::string_view kLock1 = "Lock1";  // second-campaign unlock mark: index i is open when i <= Lock1
inline constexpr std::string_view kMyPlayer = "MyPlayer";  // slot of the vehicle and character selection
inline constexpr std::string_view kMyPlayerPrison =
    "MyPlayerPrison";  // slot of the prison selection / picked character
inline constexpr std::string_view kSelectedCharactor = "SelectedCharactor";  // character picker choice, 0 = none
inline constexpr std::string_view kTotalEarning = "TotalEarning";            // coin balance of both selection screens
inline constexpr std::string_view kCoins = "Coins";                          // coin balance of the stunt-car garage
inline constexpr std::string_view kCurrentStuntCar = "CurrentStuntCar";      // index of the chosen stunt car
inline constexpr std::string_view kReward = "Reward";                        // first-visit mark of the stunt-car garage

// Owned flags of numbered slots; the helpers return prefix + n for n in 1..count.
inline constexpr std::string_view kVehiclePrefix = "Vehicle";
inline constexpr int kVehicleSlots = 11;  // "Vehicle1".."Vehicle11"
inline constexpr std::string_view kVehiclePrisonPrefix = "VehiclePrison";
inline constexpr int kVehiclePrisonSlots = 5;  // "VehiclePrison1".."VehiclePrison5"
inline constexpr std::string_view kStuntCarPrefix = "StuntCar";
inline constexpr int kStuntCarSlots = 5;  // "StuntCar1".."StuntCar5"; car 0 and cars 6+ have no flag

inline std::string NumberedKey(std::string_view prefix, int n) {
  std::string key(prefix);
  key += std::to_string(n);
  return key;
}
inline std::string VehicleKey(int n) { return NumberedKey(kVehiclePrefix, n); }
inline std::string VehiclePrisonKey(int n) { return NumberedKey(kVehiclePrisonPrefix, n); }
inline std::string StuntCarKey(int n) { return NumberedKey(kStuntCarPrefix, n); }

}  // namespace keys

// Values of keys::kMyMode. Any other value takes the "other value" path of each rule.
namespace modes {

inline constexpr std::int32_t kMode0 = 0;  // level panel 0; the mode of a fresh installation
inline constexpr std::int32_t kMode1 = 1;  // the shooting range, no level panel
inline constexpr std::int32_t kMode2 = 2;  // level panel 2
inline constexpr std::int32_t kMode3 = 3;  // level panel 3, then the car selection
inline constexpr std::int32_t kMode4 = 4;  // level panel 4, then the car selection; every prison win raises Lock2
inline constexpr std::int32_t kMode5 =
    5;  // level panel 5; every prison win raises Lock2; back to the menu after index 29

inline constexpr std::int32_t kFresh = kMode0;
inline constexpr std::int32_t kShootingRange = kMode1;

// Modes 4 and 5: every won prison level raises Lock2 (up to levels::kLock2Cap).
constexpr bool RaisesLockOnEveryWin(std::int32_t mode) { return mode == kMode4 || mode == kMode5; }

}  // namespace modes

namespace levels {

inline constexpr std::int32_t kPrisonLevels = 35;              // indices 0..34 under keys::kMyCurrentLevelFirst
inline constexpr std::int32_t kSecondCampaignLevels = 30;      // indices 0..29 under keys::kMyCurrentLevel
inline constexpr std::int32_t kLock2Cap = 64;                  // modes 4 and 5 raise Lock2 while it is <= 63
inline constexpr std::int32_t kLock2OpensSecondCampaign = 29;  // Lock2 reading this after a win sets Lock1
inline constexpr std::int32_t kLock1FromPrison = 10;           // ... to this value
inline constexpr std::int32_t kMode5LastPrisonLevel = 29;      // in mode 5 next after this index returns to the menu

}  // namespace levels

// Scenes the game loads by name, spelled as in the scene set.
namespace scenes {

inline constexpr std::string_view kStartkyn = "Startkyn";                       // start screen
inline constexpr std::string_view kCitySelectionkyn = "cityselectionkyn";       // between start screen and mode menu
inline constexpr std::string_view kMainMenukyn = "Main_Menukyn";                // mode and level menu
inline constexpr std::string_view kPlayerSelection = "PlayerSelection";         // a selection screen
inline constexpr std::string_view kCarSelection1 = "CarSelection 1";            // a selection screen
inline constexpr std::string_view kGamePlaykyn = "GamePlaykyn";                 // prison campaign gameplay
inline constexpr std::string_view kShootingGame = "Shooting game";              // shooting range
inline constexpr std::string_view kMainGamePlay = "MainGamePlay";               // second-campaign gameplay
inline constexpr std::string_view kMainMenu = "Main_Menu";                      // second-campaign menu
inline constexpr std::string_view kMainGamePlayFirst = "MainGamePlayFIRST";     // gameplay scene
inline constexpr std::string_view kMainGamePlayFirst1 = "MainGamePlayFIRST 1";  // gameplay scene of the first level
inline constexpr std::string_view kStart1 = "Start 1";                          // opening cutscene
inline constexpr std::string_view kPlayerSelectionPrisonkyn = "PlayerSelectionPrisonkyn";  // a selection screen

// The stunt-car garage's back button loads by build position, not by name.
inline constexpr int kStuntGarageBackBuildPosition = 2;

}  // namespace scenes

}  // namespace cb
