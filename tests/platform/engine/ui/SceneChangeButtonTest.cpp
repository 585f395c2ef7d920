/*
 * Loads a small menu scene from text and follows a button press through its wired call to a scene
 * change. Load asks for the change and the next world step carries it out, while an unknown scene
 * name raises a fault and leaves the current scene in place.
 */
#include "platform/engine/ui/SceneChangeButton.h"

#include <gtest/gtest.h>

#include "platform/TempScenes.h"
#include "platform/engine/ui/Button.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

TEST(SceneChangeButtonTest, AWiredButtonLoadsTheNamedSceneAtTheEndOfTheFrame) {
  TempScenes scenes;
  scenes.BuildList({"Menu", "Garage"});
  scenes.Write("Menu.yaml", R"(objects:
  - name: Go
    components:
      - class: SceneChangeButton
        sceneName: Garage
      - class: Button
        onClick: [{target: /Go, call: SceneChangeButton.Load}]
  - name: Broken
    components:
      - class: SceneChangeButton
        sceneName: Nowhere
)");
  scenes.Write("Garage.yaml", "objects:\n  - name: Car\n");
  // Declared before the world, which holds its address, so that it is destroyed after it.
  MemoryProgressStore store;
  World world({scenes.Library(), &store});
  std::vector<std::string> faults;
  world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  ASSERT_TRUE(world.LoadSceneNow("Menu"));

  world.FindPath("/Broken")->GetComponent<SceneChangeButton>()->Load();
  EXPECT_EQ(faults.size(), 1u) << "an unknown scene is a fault";
  world.Step(0.02);
  EXPECT_EQ(world.SceneName(), "Menu");

  world.FindPath("/Go")->GetComponent<Button>()->Press();
  // Still Menu here, because the pressed button belongs to the scene being replaced.
  EXPECT_EQ(world.SceneName(), "Menu");
  world.Step(0.02);
  EXPECT_EQ(world.SceneName(), "Garage");
}

}  // namespace
}  // namespace cb::test
