/*
 * Reads the four shipped prison scenes, then builds the gameplay scene in a World and walks its
 * templates with their children. On the way it checks that each enemy and each route volume has
 * the references expected of it. Both are counted, so a walk that reached nothing cannot pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/ui/Image.h"
#include "platform/packages/fps/NpcDamage.h"
#include "prison_campaign/Destination1.h"
#include "prison_campaign/PrisonSceneFixture.h"

namespace cb::testing {
namespace {

TEST(PrisonScenes, EveryPrisonSceneReads) {
  SceneLibrary library(CELLBREAK_SCENES_DIR);
  for (auto name : {scenes::kGamePlaykyn, scenes::kMainGamePlayFirst, scenes::kMainGamePlayFirst1, scenes::kStart1})
    EXPECT_NO_THROW(library.Get(name)) << name;
}

// What the damage hooks and the destination stages need of the levels' data: every
// enemy's bar with its holder two levels up, every route volume's shared references.
TEST(PrisonScenes, EveryEnemyCarriesItsBarAndEveryVolumeItsReferences) {
  auto library = std::make_shared<SceneLibrary>(CELLBREAK_SCENES_DIR);
  World world({library});
  world.BuildScene(*library->Get(scenes::kGamePlaykyn));
  int enemies = 0, volumes = 0;
  // An ASSERT in here returns from this one call: the failing object's children go unvisited,
  // while the walk goes on with its siblings.
  const std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (auto* npc = o.GetComponent<NpcDamage>()) {
      ++enemies;
      GameObject* bar = npc->MyHealth.Get();
      ASSERT_NE(bar, nullptr) << o.Path();
      EXPECT_NE(bar->GetComponent<Image>(), nullptr) << o.Path();
      ASSERT_NE(bar->Parent(), nullptr) << o.Path();
      EXPECT_NE(bar->Parent()->Parent(), nullptr) << o.Path();
    }
    if (auto* d = o.GetComponent<Destination1>()) {
      ++volumes;
      EXPECT_NE(d->fadeimg.Get(), nullptr) << o.Path();
      // What a volume must hold depends on its stage: a release needs a list of enemies, a
      // conversation or the end of a level is asked for neither that nor a next volume, and the
      // other stages must name the volume to show next.
      const Destination1::Stage stage = d->ChosenStage();
      if (stage == Destination1::Stage::EnemyRelease) {
        EXPECT_FALSE(d->NewEnemy.empty()) << o.Path();
      } else if (stage != Destination1::Stage::Conversation && stage != Destination1::Stage::EndOfLevel) {
        EXPECT_NE(d->nextdestination.Get(), nullptr) << o.Path() << " shows no next volume";
      }
    }
    for (GameObject* child : o.Children()) visit(*child);
  };
  for (GameObject* t : world.Templates()) visit(*t);
  EXPECT_GT(enemies, 200);
  EXPECT_GE(volumes, 45);
}

}  // namespace
}  // namespace cb::testing
