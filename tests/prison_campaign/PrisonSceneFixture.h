#pragma once
// A world running the shipped prison scenes. The scenes the level manager hands over
// to ("Main_Menukyn", "Shooting game") belong to other folders; stand-ins take their
// place so that these tests only see the scene change.
#include <string>
#include <string_view>

#include "core/ProgressKeys.h"
#include "prison_campaign/LevelHandlers.h"
#include "prison_campaign/LevelManagerMasterFirst.h"
#include "support/ShippedSceneFixture.h"

namespace cb::testing {

class PrisonSceneTest : public test::ShippedSceneTest {
 protected:
  PrisonSceneTest() : ShippedSceneTest(Scenes()) {}

  // Loads the scene for the level on the store as it stands: creation hooks have
  // run, the first frame has not.
  void Load(int level, int mode = 0, std::string_view scene = scenes::kGamePlaykyn) {
    store_.WriteInt(keys::kMyCurrentLevelFirst, level);
    store_.WriteInt(keys::kMyMode, mode);
    LoadFresh(scene);
  }
  // Loads the level, runs its first frame and, when the mission has started,
  // acknowledges the objective (after ending the demo, if any) so that the level content is placed.
  void Play(int level, int mode = 0) {
    Load(level, mode);
    Frame();
    if (!Object(Indexed("/Objective ", level)).ActiveSelf()) {  // a demo level: end the demo now
      Manager().MissionStart();
      Frame();
    }
    Press(Indexed("/Objective ", level) + "/OK");
    Frame();
  }

  LevelManagerMasterFirst& Manager() {
    auto* manager = world_->FindComponent<LevelManagerMasterFirst>();
    EXPECT_NE(manager, nullptr);
    return *manager;
  }
  LevelHandlers& Events() {
    LevelHandlers* events = LevelHandlers::ins.Get();
    EXPECT_NE(events, nullptr);
    return *events;
  }
  // A path inside the placed level content.
  GameObject& Content(std::string_view relative) {
    GameObject* content = Manager().OpenLevel.Get();
    EXPECT_NE(content, nullptr);
    GameObject* object = content->FindChild(relative);
    if (!object) throw std::runtime_error("no content object " + std::string(relative));
    return *object;
  }
  void PressContent(std::string_view relative) { PressButton(Content(relative), relative); }

 private:
  static std::shared_ptr<const SceneLibrary> Scenes() {
    static const test::ShippedSceneDirectory directory(
        {"GamePlaykyn", "MainGamePlayFIRST", "MainGamePlayFIRST 1", "Start 1"});
    return directory.Library();
  }
};

}  // namespace cb::testing
