#include "second_campaign/SecondLevelSetup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/ProgressKeys.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/packages/fps/WeaponSet.h"
#include "second_campaign/SecondCampaignSceneFixture.h"

namespace cb::testing {
namespace {

// A stored level index outside the campaign (a hand-edited store): the start
// placement reports the bad index, and what creation set up before it is that of
// the open-ended level range the index falls in (none below level 0).
struct OutsideCase {
  int level;
  int firstWeapon;
  std::set<int> owned;
  bool girl;
};

void PrintTo(const OutsideCase& c, std::ostream* os) { *os << "level " << c.level; }

class OutsideLevelTest : public SecondCampaignSceneTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideLevelTest, CreationFollowsTheNearestRangeAndThePlacementFaults) {
  const OutsideCase& c = GetParam();
  store_.WriteInt(keys::kMyCurrentLevel, c.level);
  world_ = std::make_unique<World>(WorldOptions{SecondCampaignScenes(), &store_});
  std::vector<std::string> faults;
  world_->SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  ASSERT_TRUE(world_->LoadSceneNow(scenes::kMainGamePlay));

  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("PlayerPosition"), std::string::npos) << faults[0];
  EXPECT_EQ(Object("/MyPlayer/Weapons").GetComponent<WeaponSet>()->firstWeapon, c.firstWeapon);
  for (std::size_t i = 0; i < Manager().weapons.size(); ++i)
    EXPECT_EQ(Manager().weapons[i]->GetComponent<Weapon>()->owned, c.owned.count(static_cast<int>(i)) == 1)
        << "weapon " << i;
  EXPECT_EQ(Object("/Town/PrisonGirl").ActiveSelf(), c.girl);
  EXPECT_FALSE(Object("/Canvas/Tutorial").ActiveSelf());
  EXPECT_TRUE(Object("/Town/OldHouse").ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Indices, OutsideLevelTest,
                         ::testing::Values(OutsideCase{levels::kSecondCampaignLevels, 1, {0}, false},
                                           OutsideCase{1000, 1, {0}, false},
                                           OutsideCase{-1, 0, {}, true}),  // the scene's weapon set as it is
                         [](const auto& info) {
                           const int level = info.param.level;
                           return level < 0 ? "Minus" + std::to_string(-level) : "Level" + std::to_string(level);
                         });

}  // namespace
}  // namespace cb::testing
