#include "menus/CityMissionButton.h"

#include <gtest/gtest.h>

#include "SelectionScreenTest.h"

namespace cb::test {
namespace {

struct CityStartCase {
  int storedLevel;  // "MyCurrentLevel" when the screen opens
  bool pressable;
};

class CityMissionButtonTest : public SelectionScreenTest, public ::testing::WithParamInterface<CityStartCase> {};

// The screen of the on-foot modes offers the second campaign's start beside the
// prison one; it must not start the campaign on an index that has no level.
TEST_P(CityMissionButtonTest, StartsTheSecondCampaignOnlyOnOneOfItsLevels) {
  store.WriteInt("MyCurrentLevel", GetParam().storedLevel);
  Open(kFreeScreen);
  Frame();
  ASSERT_TRUE(Shown("/Canvas/CityPlayButton")) << "entry 0 is owned";
  EXPECT_EQ(Comp<Button>("/Canvas/CityPlayButton").Pressable(), GetParam().pressable);
  EXPECT_TRUE(Comp<Button>("/Canvas/PlayButton").Pressable()) << "the prison start is not affected";
  if (GetParam().pressable) {
    Press("/Canvas/CityPlayButton");
    Frame();
    EXPECT_EQ(world->SceneName(), "MainGamePlay");
  }
  EXPECT_EQ(Faults(), "");
}

INSTANTIATE_TEST_SUITE_P(StoredLevels, CityMissionButtonTest,
                         ::testing::Values(CityStartCase{0, true}, CityStartCase{29, true},
                                           CityStartCase{30, false}, CityStartCase{-1, false}),
                         [](const auto& info) {
                           const int level = info.param.storedLevel;
                           return level < 0 ? std::string("Negative") : "Level" + std::to_string(level);
                         });

}  // namespace
}  // namespace cb::test
