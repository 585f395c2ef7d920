#include "second_campaign/SecondLevelSetup.h"

#include "core/ProgressKeys.h"

namespace cb {

namespace {

using Table = std::array<SecondLevelSetup, levels::kSecondCampaignLevels>;

constexpr int kPrisonGirlLeavesAt = 7;

Table BuildTable() {
  Table t{};
  for (int level = 0; level < levels::kSecondCampaignLevels; ++level) {
    SecondLevelSetup& s = t[static_cast<std::size_t>(level)];
    if (level >= 20) {
      s.firstWeapon = 1;
      s.ownedAtCreation = 0;
    } else if (level >= 3) {
      s.firstWeapon = 6;
      s.ownedAtCreation = 1;
    }
    s.prisonGirlHidden = level >= kPrisonGirlLeavesAt;
  }

  // The tutorial: acknowledging its objective leaves the minimap off.
  t[0].tutorial = true;
  t[0].ownedAtCreation = 0;
  t[0].ownedAtFirstFrame = {0, 1};
  t[0].minimap = false;

  t[1].gatesOpen = true;
  t[15].gatesOpen = true;

  // Level 14 starts with the house destroyed and without the touch controls.
  t[14].firstWeapon = 7;
  t[14].ownedAtCreation = 2;
  t[14].houseDestroyedAtCreation = true;
  t[14].controlsHidden = true;

  // Level-start cutscenes, in the order of MyDemo.
  int cutscene = 0;
  for (std::size_t level : {0, 10, 11, 12, 15, 19, 20, 21, 22, 23, 24, 26}) t[level].cutscene = cutscene++;
  t[22].houseDestroyedWithCutscene = true;
  return t;
}

}  // namespace

const SecondLevelSetup& SecondLevelSetupFor(std::int32_t level) {
  static const Table table = BuildTable();
  static const SecondLevelSetup untouched{};
  if (level < 0) return untouched;
  if (level >= levels::kSecondCampaignLevels) return table.back();
  return table[static_cast<std::size_t>(level)];
}

}  // namespace cb
