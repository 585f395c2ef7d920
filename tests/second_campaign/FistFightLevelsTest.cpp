// The second-campaign levels with fist fights: their fighters are on from the start,
// chase and punch the player in mode 1, and punch in place, without a target, in the
// other modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/FightingPed_AA.h"
#include "core/ProgressKeys.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "second_campaign/SecondCampaignSceneFixture.h"

namespace cb::testing {
namespace {

struct FistFightLevel {
  int level;
  const char* fights;  // what the level is, for the failure messages
};

void PrintTo(const FistFightLevel& c, std::ostream* os) { *os << c.fights; }

// A fist's punch takes 25 at once; the level's gunmen take far less a shot.
constexpr float kPunchDamage = 25.0f;

class FistFightLevelsTest : public SecondCampaignSceneTest, public ::testing::WithParamInterface<FistFightLevel> {
 protected:
  // Loads the level in that mode and acknowledges its objective, which places the
  // level content with its fighters.
  void Play(int mode) {
    store_.WriteInt(keys::kMyMode, mode);
    LoadLevel(GetParam().level);
    Frame();
    Press(Indexed("/Objective", GetParam().level) + "/Panel/OkButton");
    GameObject* content = Manager().OpenLevel.Get();
    ASSERT_NE(content, nullptr);
    GameObject* enemies = content->FindChild("Enemies");
    ASSERT_NE(enemies, nullptr);
    for (GameObject* o : enemies->Children())
      if (o->GetComponent<FightingPed_AA>()) fighters_.push_back(o);
    ASSERT_EQ(fighters_.size(), 2u);
    // The route: the entrance shows them, the meeting opens the conversation, and
    // its end button lets them loose; until then they wait, switched off.
    const std::string route = content->Path() + "/Route/";
    const std::string talk = content->Path() + "/Events/Conversation/";
    WalkInto(route + "Entrance");
    WalkInto(route + "Meeting");
    ASSERT_TRUE(Shown(content->Path() + "/Events/Conversation"));
    for (GameObject* o : fighters_) {
      EXPECT_TRUE(o->ActiveInHierarchy());
      EXPECT_FALSE(o->GetComponent<FightingPed_AA>()->Enabled()) << o->Path() << " waits for the conversation";
    }
    for (int page = 0; page < 4; ++page) Press(talk + "PageButton");
    Press(talk + "EndButton");
    for (GameObject* o : fighters_) EXPECT_TRUE(o->GetComponent<FightingPed_AA>()->Enabled()) << o->Path();
  }
  void WalkInto(const std::string& volume) {
    Player().SetPosition(Object(volume).Position());
    Frame(2);
  }
  GameObject& Player() { return Object("/MyPlayer"); }
  float Health() { return Player().GetComponent<FPSPlayer>()->health; }
  static glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }
  float NearestFighter() {
    float nearest = std::numeric_limits<float>::max();
    for (GameObject* o : fighters_) nearest = std::min(nearest, glm::length(Flat(o->Position() - Player().Position())));
    return nearest;
  }
  // The player stands 8 m from the fighters, on the side it came from, facing them.
  void PlayerFacesFighters() {
    glm::vec3 middle(0.0f);
    for (GameObject* o : fighters_) middle += o->Position() / static_cast<float>(fighters_.size());
    const glm::vec3 away = glm::normalize(Flat(Player().Position() - middle));
    Player().SetPosition(Flat(middle + away * 8.0f) + glm::vec3(0, Player().Position().y, 0));
    const float heading = std::atan2(-away.x, -away.z);
    Player().SetRotation(glm::angleAxis(heading, glm::vec3(0, 1, 0)));
  }

  std::vector<GameObject*> fighters_;
};

TEST_P(FistFightLevelsTest, Mode1FightersCloseInAndPunchThePlayer) {
  SCOPED_TRACE(GetParam().fights);
  Play(modes::kMode1);
  Frame();
  PlayerFacesFighters();
  const float start = NearestFighter();
  ASSERT_GT(start, 7.0f);
  const float before = Health();
  float biggestHit = 0.0f;
  for (int frame = 0; frame < 6 * 60 && biggestHit < kPunchDamage; ++frame) {
    const float health = Health();
    Frame();
    biggestHit = std::max(biggestHit, health - Health());
  }
  EXPECT_LT(NearestFighter(), 2.5f) << "no fighter closed in from " << start << " m";
  EXPECT_LT(Health(), before);
  EXPECT_GE(biggestHit, kPunchDamage) << "no punch landed within 6 s";
  EXPECT_FALSE(Player().GetComponent<FPSPlayer>()->dead);
  EXPECT_EQ(world().FaultCount(), 0u);
}

// Without a target a fighter neither chases nor turns; it punches where it stands.
TEST_P(FistFightLevelsTest, Mode2FightersPunchInPlace) {
  SCOPED_TRACE(GetParam().fights);
  Play(modes::kMode2);
  Frame();
  PlayerFacesFighters();
  std::vector<glm::vec3> placed;
  for (GameObject* o : fighters_) placed.push_back(o->Position());
  Frames(4.0);
  for (std::size_t i = 0; i < fighters_.size(); ++i) {
    SCOPED_TRACE(fighters_[i]->Path());
    EXPECT_LT(glm::distance(fighters_[i]->Position(), placed[i]), 0.01f);
    EXPECT_NE(fighters_[i]->GetComponent<FightingPed_AA>()->temphitnumber, 0) << "the fighter is not on";
  }
  EXPECT_EQ(world().FaultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SecondCampaignLevels, FistFightLevelsTest,
                         ::testing::Values(FistFightLevel{2, "level 2: the parking lot"},
                                           FistFightLevel{8, "level 8: the old quarter"}),
                         [](const ::testing::TestParamInfo<FistFightLevel>& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace cb::testing
