// The prison levels with fist fights: the characters waiting for the end of the
// conversation carry working fighter kits, wake up when it ends, and fight the
// first-person player in the shipped scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "combat/FightingPed_AA.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcBehaviour.h"
#include "prison_campaign/PrisonSceneFixture.h"

namespace cb::testing {
namespace {

struct FistFightLevel {
  int level;
  const char* fights;  // what the level is, for the failure messages
  // Level 6 plays without the first-person player (its root stays hidden), so no
  // punch can reach it there; the case shows it to prove the kits themselves land.
  bool showsFirstPerson = true;
};

class FistFightLevelsTest : public PrisonSceneTest, public ::testing::WithParamInterface<FistFightLevel> {
 protected:
  GameObject& Player() { return Object("/FPS Main/Player"); }
  float Health() { return Player().GetComponent<FPSPlayer>()->health; }
  // The waiting fighters, which must all be there.
  std::vector<GameObject*> Waiting() {
    std::vector<GameObject*> fighters;
    for (std::size_t i = 0; i < Events().enemyafterconv.size(); ++i) {
      GameObject* o = Events().enemyafterconv[i].Get();
      EXPECT_NE(o, nullptr) << "enemyafterconv[" << i << "]";
      if (o) fighters.push_back(o);
    }
    return fighters;
  }
  float NearestFighter() {
    float nearest = std::numeric_limits<float>::max();
    for (GameObject* o : Waiting()) nearest = std::min(nearest, glm::distance(o->Position(), Player().Position()));
    return nearest;
  }
};

TEST_P(FistFightLevelsTest, ConversationEndStartsTheFight) {
  const FistFightLevel& c = GetParam();
  SCOPED_TRACE(c.fights);
  Play(c.level);
  ASSERT_EQ(Manager().OpenLevel.Get(), &Events().gameObject()) << "the level's own events run";
  const std::vector<GameObject*> fighters = Waiting();
  ASSERT_GE(fighters.size(), 2u);
  for (GameObject* o : fighters) {
    ASSERT_NE(o->GetComponent<FightingPed_AA>(), nullptr) << o->Path();
    EXPECT_FALSE(o->GetComponent<FightingPed_AA>()->Enabled()) << o->Path() << " waits for the conversation";
  }

  Events().Convesationfinish();
  for (GameObject* o : fighters) {
    SCOPED_TRACE(o->Path());
    ASSERT_NE(o->GetComponent<NavMeshAgent>(), nullptr);
    ASSERT_NE(o->GetComponent<NpcBehaviour>(), nullptr);
    EXPECT_TRUE(o->GetComponent<FightingPed_AA>()->Enabled());
    EXPECT_TRUE(o->GetComponent<NavMeshAgent>()->Enabled());
    EXPECT_TRUE(o->GetComponent<NpcBehaviour>()->Enabled());
  }

  if (!c.showsFirstPerson) {
    ASSERT_FALSE(Object("/FPS Main").ActiveSelf());
    Object("/FPS Main").SetActive(true);
  }
  // The player walks up to within the follow distance of the first fighter, in
  // front of it; the fighters must come the rest of the way.
  Player().SetPosition(fighters[0]->Position() + glm::vec3(0, 0, 8));
  const float start = NearestFighter();
  ASSERT_GT(start, 3.0f);
  ASSERT_EQ(Health(), 100.0f);
  // Every fighter must get to punch: a kit whose animation never reaches
  // "Firststate" chases but never strikes.
  const auto allPunched = [&] {
    return std::all_of(fighters.begin(), fighters.end(),
                       [](GameObject* o) { return o->GetComponent<FightingPed_AA>()->temphitnumber != 0; });
  };
  for (int frame = 0; frame < 10 * 60 && (Health() == 100.0f || !allPunched()); ++frame) Frame();
  EXPECT_LT(Health(), 100.0f) << "no punch landed within 10 s";
  EXPECT_LT(NearestFighter(), 2.5f) << "no fighter closed in from " << start << " m";
  for (GameObject* o : fighters)
    EXPECT_NE(o->GetComponent<FightingPed_AA>()->temphitnumber, 0) << o->Path() << " never punched";
  EXPECT_FALSE(Player().GetComponent<FPSPlayer>()->dead);
  EXPECT_EQ(world().FaultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(PrisonLevels, FistFightLevelsTest,
                         ::testing::Values(FistFightLevel{3, "level 3: the laundry fight"},
                                           FistFightLevel{4, "level 4: the stone wall's watchers"},
                                           FistFightLevel{5, "level 5: the commode's watchers"},
                                           FistFightLevel{6, "level 6: the pipe's watchers", false},
                                           FistFightLevel{18, "level 18: the changing room fight"}),
                         [](const ::testing::TestParamInfo<FistFightLevel>& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace cb::testing
