// The level events as the shipped levels wire them: the kill counter that the
// damage hooks raise drives the second group, the gate blocker, the tutorial's
// message and the cleared panel, whose buttons resume the game.
#include <gtest/gtest.h>

#include <string>

#include "second_campaign/LevelHandler.h"
#include "second_campaign/SecondCampaignSceneFixture.h"

namespace cb::testing {
namespace {

class LevelEventsSceneTest : public SecondCampaignSceneTest {
 protected:
  // The level with its objective acknowledged and its entrance passed.
  std::string Play(int level) {
    LoadLevel(level);
    Frame();
    if (Manager().OpenDemo.Get()) Manager().MissionStart();  // the cutscene's hand-over
    const std::string content = "/Level" + std::string(level < 10 ? "0" : "") + std::to_string(level);
    Press("/Objective" + content.substr(6) + "/Panel/OkButton");
    Frame();
    Object("/MyPlayer").SetPosition(Object(content + "/Route/Entrance").Position());
    Frame(2);
    EXPECT_TRUE(Shown(content + "/Enemies"));
    return content;
  }
  void Kills(int kills) {
    LevelManagerMaster::KilledCounter = kills;
    Frame();
  }
};

TEST_F(LevelEventsSceneTest, GateLevelShowsTheSecondGroupOpensTheGateAndClears) {
  const std::string level = Play(1);  // 5 enemies, the second group after 2 kills
  EXPECT_EQ(LevelHandler::ins.Get(), Object(level + "/Events").GetComponent<LevelHandler>());
  EXPECT_FALSE(Shown(level + "/SecondGroup"));
  Kills(2);
  EXPECT_TRUE(Shown(level + "/SecondGroup"));
  EXPECT_TRUE(Shown(level + "/MainGateBlocker"));
  Kills(3);
  EXPECT_FALSE(Shown(level + "/MainGateBlocker"));
  Kills(5);
  Frames(4.1);
  EXPECT_TRUE(Shown(level + "/Events/ClearedPanel"));
  EXPECT_EQ(world().TimeScale(), 0.0f);
  Press(level + "/Events/ClearedPanel/OkButton");
  EXPECT_EQ(world().TimeScale(), 1.0f);
  EXPECT_FALSE(Shown(level + "/Events/ClearedPanel"));
  EXPECT_FALSE(Shown("/Canvas/Successpanel")) << "the exit volume ends the level";
  EXPECT_EQ(world().FaultCount(), 0u);
}

TEST_F(LevelEventsSceneTest, TutorialMessageWhenOneTargetIsLeft) {
  const std::string level = Play(0);  // 3 targets
  Kills(1);
  EXPECT_TRUE(Shown(level + "/SecondGroup"));
  Kills(2);
  Frames(3.9);
  EXPECT_FALSE(Shown(level + "/Events/LastEnemyMessage"));
  Frames(0.2);
  EXPECT_TRUE(Shown(level + "/Events/LastEnemyMessage"));
  EXPECT_EQ(world().TimeScale(), 0.0f);
  Press(level + "/Events/LastEnemyMessage/OkButton");
  EXPECT_EQ(world().TimeScale(), 1.0f);
  EXPECT_FALSE(Shown(level + "/Events/LastEnemyMessage"));
  EXPECT_EQ(world().FaultCount(), 0u);
}

TEST_F(LevelEventsSceneTest, EveryLevelBringsItsEventsAndRoute) {
  for (int level = 0; level < levels::kSecondCampaignLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    store_.WriteInt(keys::kMyCurrentLevel, level);
    const std::string content = Play(level);
    EXPECT_TRUE(Shown(content + "/Route/Meeting"));
    EXPECT_FALSE(Shown(content + "/Route/Exit"));
    EXPECT_EQ(LevelHandler::ins.Get(), Object(content + "/Events").GetComponent<LevelHandler>());
    EXPECT_EQ(world().FaultCount(), 0u);
  }
}

}  // namespace
}  // namespace cb::testing
