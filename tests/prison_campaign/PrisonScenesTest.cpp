#include <gtest/gtest.h>

#include "prison_campaign/PrisonSceneFixture.h"

namespace cb::testing {
namespace {

TEST(PrisonScenes, EveryPrisonSceneReads) {
  SceneLibrary library(CELLBREAK_SCENES_DIR);
  for (auto name : {scenes::kGamePlaykyn, scenes::kMainGamePlayFirst, scenes::kMainGamePlayFirst1, scenes::kStart1})
    EXPECT_NO_THROW(library.Get(name)) << name;
}

}  // namespace
}  // namespace cb::testing
