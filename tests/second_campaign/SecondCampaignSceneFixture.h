#pragma once
// A world running the shipped second-campaign scenes. The scenes that the manager
// and the menu hand over to ("PlayerSelection", "Main_Menukyn") belong to the menus;
// stand-ins take their place here so that these tests only see a scene change,
// whatever those scenes hold.
#include <string_view>

#include "core/ProgressKeys.h"
#include "second_campaign/LevelManagerMaster.h"
#include "support/ShippedSceneFixture.h"

namespace cb::testing {

inline std::shared_ptr<const SceneLibrary> SecondCampaignScenes() {
  static const test::ShippedSceneDirectory directory({"MainGamePlay", "Main_Menu"});
  return directory.Library();
}

class SecondCampaignSceneTest : public test::ShippedSceneTest {
 protected:
  SecondCampaignSceneTest() : ShippedSceneTest(SecondCampaignScenes()) {}

  // Builds a world on the store as it stands and loads the scene: creation hooks
  // have run, the first frame has not.
  void Load(std::string_view scene = scenes::kMainGamePlay) { LoadFresh(scene); }
  void LoadLevel(int level) {
    store_.WriteInt(keys::kMyCurrentLevel, level);
    Load();
  }

  LevelManagerMaster& Manager() {
    auto* manager = world_->FindComponent<LevelManagerMaster>();
    EXPECT_NE(manager, nullptr);
    return *manager;
  }
};

}  // namespace cb::testing
