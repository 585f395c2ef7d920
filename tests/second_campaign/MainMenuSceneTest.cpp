// The second campaign's menu scene: its buttons lead back to the mode menu and on
// to the selection screen.
#include <gtest/gtest.h>

#include "second_campaign/SecondCampaignSceneFixture.h"

namespace cb::testing {
namespace {

struct MenuButtonCase {
  const char* button;
  const char* scene;
};

class MainMenuSceneTest : public SecondCampaignSceneTest, public ::testing::WithParamInterface<MenuButtonCase> {};

TEST_P(MainMenuSceneTest, ButtonLoadsItsScene) {
  Load(scenes::kMainMenu);
  Frame();
  Press(GetParam().button);
  Frame();
  EXPECT_EQ(world().SceneName(), GetParam().scene);
  EXPECT_EQ(world().FaultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MainMenuSceneTest,
                         ::testing::Values(MenuButtonCase{"/Canvas/PlayButton", "PlayerSelection"},
                                           MenuButtonCase{"/Canvas/BackButton", "Main_Menukyn"}));

}  // namespace
}  // namespace cb::testing
