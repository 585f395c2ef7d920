/*
 * Presses each of the two buttons in the cityselectionkyn scene and checks that it leads to its
 * own scene, with no fault raised on the way.
 */
#include "menus/dayselectorkyn.h"

#include <gtest/gtest.h>

#include "MenuTestWorld.h"

namespace cb::test {
namespace {

struct DayCase {
  const char* button;
  const char* scene;
};

class DaySelectorTest : public MenuTestWorld, public ::testing::WithParamInterface<DayCase> {};

TEST_P(DaySelectorTest, ButtonLoadsItsSceneAtOnce) {
  Load("cityselectionkyn");
  Press(std::string("/Canvas/") + GetParam().button);
  // Only one frame is run, so a load that waited on a timer would fail the next check.
  Frame();
  EXPECT_EQ(world_->SceneName(), GetParam().scene);
  EXPECT_EQ(Faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Buttons, DaySelectorTest,
                         ::testing::Values(DayCase{"NextButton", "Main_Menukyn"}, DayCase{"BackButton", "Startkyn"}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace cb::test
