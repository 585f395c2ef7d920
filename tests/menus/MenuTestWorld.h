#pragma once
// A world running the shipped menu scenes; every other scene is a stand-in, so that
// a load of a gameplay scene can be seen to happen whether or not that scene is
// finished yet.
#include <string>
#include <string_view>
#include <vector>

#include "support/ShippedSceneFixture.h"

namespace cb::test {

inline const std::vector<std::string>& MenuSceneFiles() {
  static const std::vector<std::string> files = {"Startkyn",        "cityselectionkyn", "Main_Menukyn",
                                                 "PlayerSelection", "CarSelection 1",   "PlayerSelectionPrisonkyn"};
  return files;
}

class MenuTestWorld : public ShippedSceneTest {
 protected:
  MenuTestWorld() : ShippedSceneTest(Scenes()) {}
  void SetUp() override { NewWorld(); }

  // Loads into the running world and runs the scene's first frame.
  void Load(std::string_view scene) {
    ASSERT_TRUE(world_->LoadSceneNow(scene)) << Faults();
    Frame();
  }

 private:
  static std::shared_ptr<const SceneLibrary> Scenes() {
    static const ShippedSceneDirectory directory(MenuSceneFiles());
    return directory.Library();
  }
};

}  // namespace cb::test
