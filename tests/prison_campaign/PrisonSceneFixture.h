#pragma once
// A world running the shipped prison scenes. The scenes the level manager hands over
// to ("Main_Menukyn", "Shooting game") belong to other folders; one-object stand-ins
// take their place so that these tests only see the scene change.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "core/ProgressKeys.h"
#include "game/GameDamageHooks.h"
#include "platform/engine/ui/Button.h"
#include "platform/store/ProgressStore.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/runtime/World.h"
#include "prison_campaign/LevelHandlers.h"
#include "prison_campaign/LevelManagerMasterFirst.h"

namespace cb::testing {

inline std::shared_ptr<SceneLibrary> PrisonScenes() {
  struct Directory {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("prison_scenes_" + std::to_string(::getpid()));
    Directory() {
      namespace fs = std::filesystem;
      fs::remove_all(dir);
      fs::create_directories(dir);
      const fs::path shipped(CELLBREAK_SCENES_DIR);
      for (const char* entry : {"GamePlaykyn.yaml", "GamePlaykyn", "fragments", "MainGamePlayFIRST.yaml", "MainGamePlayFIRST 1.yaml", "Start 1.yaml"})
        fs::create_symlink(shipped / entry, dir / entry);
      for (const char* stem : {"Main_Menukyn", "Shooting game"})
        std::ofstream(dir / (std::string(stem) + ".yaml")) << "objects:\n  - name: StandIn\n";
      std::ofstream(dir / "build.yaml") << "scenes:\n"
                                           "  - {name: Main_Menukyn, file: Main_Menukyn.yaml}\n"
                                           "  - {name: GamePlaykyn, file: GamePlaykyn.yaml}\n"
                                           "  - {name: Shooting game, file: Shooting game.yaml}\n"
                                           "  - {name: MainGamePlayFIRST, file: MainGamePlayFIRST.yaml}\n"
                                           "  - {name: MainGamePlayFIRST 1, file: MainGamePlayFIRST 1.yaml}\n"
                                           "  - {name: Start 1, file: Start 1.yaml}\n";
    }
    ~Directory() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  };
  static const Directory directory;
  static const std::shared_ptr<SceneLibrary> library = std::make_shared<SceneLibrary>(directory.dir);
  return library;
}

class PrisonSceneTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  // Loads the scene for the level on the store as it stands: creation hooks have
  // run, the first frame has not.
  void Load(int level, int mode = 0, std::string_view scene = scenes::kGamePlaykyn) {
    store_.WriteInt(keys::kMyCurrentLevelFirst, level);
    store_.WriteInt(keys::kMyMode, mode);
    world_ = std::make_unique<World>(WorldOptions{PrisonScenes(), &store_});
    GameDamageHooks::InstallInto(*world_);  // the shipped scenes play with the game's hooks
    ASSERT_TRUE(world_->LoadSceneNow(scene));
    ASSERT_EQ(world_->FaultCount(), 0u);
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
  void Frame() { world_->Step(kFrame); }
  void Frames(double seconds) {
    const auto n = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < n; ++i) Frame();
  }

  World& world() { return *world_; }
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
  GameObject& Object(std::string_view path) {
    GameObject* object = world_->FindPath(path);
    if (!object) ADD_FAILURE() << "no object " << path;
    return *object;
  }
  // A path inside the placed level content.
  GameObject& Content(std::string_view relative) {
    GameObject* content = Manager().OpenLevel.Get();
    EXPECT_NE(content, nullptr);
    GameObject* object = content->FindChild(relative);
    if (!object) ADD_FAILURE() << "no content object " << relative;
    return *object;
  }
  // Presses a button as a player would: it must be on screen and interactable.
  void Press(std::string_view path) { PressButton(Object(path), path); }
  void PressContent(std::string_view relative) { PressButton(Content(relative), relative); }
  static std::string Indexed(const char* prefix, int level) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, level);
    return buffer;
  }

  MemoryProgressStore store_;
  std::unique_ptr<World> world_;

 private:
  static void PressButton(GameObject& object, std::string_view what) {
    auto* button = object.GetComponent<Button>();
    ASSERT_NE(button, nullptr) << what;
    ASSERT_TRUE(button->Pressable()) << what << " cannot be pressed";
    button->Press();
  }
};

}  // namespace cb::testing
