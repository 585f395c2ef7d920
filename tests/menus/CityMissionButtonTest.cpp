#include "menus/CityMissionButton.h"

#include <gtest/gtest.h>

#include "SelectionScreenTest.h"

namespace cb::test {
namespace {

struct CityStartCase {
  int mode;         // "MyMode" when the screen opens
  int storedLevel;  // "MyCurrentLevel"
  bool pressable;
};

class CityMissionButtonTest : public SelectionScreenTest, public ::testing::WithParamInterface<CityStartCase> {};

// The screen of the on-foot modes offers the second campaign's start beside the
// prison one; it starts the campaign only in the modes that list its levels and
// only on an index that has a level.
TEST_P(CityMissionButtonTest, StartsTheSecondCampaignOnlyInItsModesOnOneOfItsLevels) {
  store_.WriteInt("MyMode", GetParam().mode);
  store_.WriteInt("MyCurrentLevel", GetParam().storedLevel);
  Open(kFreeScreen);
  Frame();
  ASSERT_TRUE(Shown("/Canvas/CityPlayButton")) << "entry 0 is owned";
  EXPECT_EQ(Comp<Button>("/Canvas/CityPlayButton").Pressable(), GetParam().pressable);
  EXPECT_TRUE(Comp<Button>("/Canvas/PlayButton").Pressable()) << "the prison start is not affected";
  if (GetParam().pressable) {
    Press("/Canvas/CityPlayButton");
    Frame();
    EXPECT_EQ(world_->SceneName(), "MainGamePlay");
  }
  EXPECT_EQ(Faults(), "");
}

INSTANTIATE_TEST_SUITE_P(StoredLevels, CityMissionButtonTest,
                         ::testing::Values(CityStartCase{2, 0, true}, CityStartCase{2, 29, true},
                                           CityStartCase{2, 30, false}, CityStartCase{2, -1, false},
                                           CityStartCase{1, 8, true}, CityStartCase{0, 8, false},
                                           CityStartCase{3, 8, false}, CityStartCase{5, 8, false}),
                         [](const auto& info) {
                           const int level = info.param.storedLevel;
                           return "Mode" + std::to_string(info.param.mode) +
                                  (level < 0 ? std::string("Negative") : "Level" + std::to_string(level));
                         });

}  // namespace
}  // namespace cb::test
