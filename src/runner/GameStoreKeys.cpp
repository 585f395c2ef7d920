/*
 * Builds the list of progress store keys once and answers lookups from it. MakeKeys sets down the
 * fixed keys, then adds one key for each vehicle, prison and stunt-car slot through the key
 * helpers. All holds that list, Names copies the names out of it and Known searches those, so a
 * key added in MakeKeys reaches all three.
 */
#include "runner/GameStoreKeys.h"

#include <algorithm>

#include "core/ProgressKeys.h"

namespace cb {

namespace {

std::vector<GameStoreKey> MakeKeys() {
  std::vector<GameStoreKey> all = {
      {std::string(keys::kMyMode), "the chosen mode, 0 to 5 (0 on a fresh installation)"},
      {std::string(keys::kMyCurrentLevelFirst), "the prison level being played, 0 to 34 (35 after the last)"},
      {std::string(keys::kMyCurrentLevel), "the second campaign's level being played, 0 to 29 (30 after the last)"},
      {std::string(keys::kLock2), "the prison unlock mark: level i is open when i <= Lock2"},
      {std::string(keys::kLock1), "the second campaign's unlock mark: level i is open when i <= Lock1"},
      {std::string(keys::kMyPlayer), "the slot chosen on the vehicle and character selection"},
      {std::string(keys::kMyPlayerPrison), "the slot chosen on the prison selection, or the picked character"},
      {std::string(keys::kSelectedCharactor), "the character picker's choice, 0 for none"},
      {std::string(keys::kTotalEarning), "the coin balance of both selection screens"},
      {std::string(keys::kCoins), "the coin balance of the stunt-car garage"},
      {std::string(keys::kCurrentStuntCar), "the chosen stunt car"},
      {std::string(keys::kReward), "the stunt-car garage's first-visit mark"},
  };
  // Slots are numbered from 1 and the last one is included, so the constant is both the count and
  // the highest number.
  for (int n = 1; n <= keys::kVehicleSlots; ++n)
    all.push_back({keys::VehicleKey(n), "1 when selection slot " + std::to_string(n) + " is owned"});
  for (int n = 1; n <= keys::kVehiclePrisonSlots; ++n)
    all.push_back({keys::VehiclePrisonKey(n), "1 when prison selection slot " + std::to_string(n) + " is owned"});
  for (int n = 1; n <= keys::kStuntCarSlots; ++n)
    all.push_back({keys::StuntCarKey(n), "not 0 when stunt car " + std::to_string(n) + " is owned"});
  return all;
}

}  // namespace

// Built on the first call, which C++ guards against threads arriving together; the reference stays
// valid until the program ends.
const std::vector<GameStoreKey>& GameStoreKeys::All() {
  static const std::vector<GameStoreKey> all = MakeKeys();
  return all;
}

const std::vector<std::string>& GameStoreKeys::Names() {
  // Goes through All, so it does not matter which of the two is called first.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const GameStoreKey& k : All()) out.push_back(k.name);
    return out;
  }();
  return names;
}

// An exact match that minds upper and lower case.
bool GameStoreKeys::Known(std::string_view key) {
  const std::vector<std::string>& names = Names();
  return std::find(names.begin(), names.end(), key) != names.end();
}

}  // namespace cb
