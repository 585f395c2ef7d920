#pragma once
// A world running the shipped second-campaign scenes. The scenes that the manager
// and the menu hand over to ("PlayerSelection", "Main_Menukyn") belong to the menus;
// one-object stand-ins take their place here so that these tests only see a scene
// change, whatever those scenes hold.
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
#include "second_campaign/LevelManagerMaster.h"

namespace cb::testing {

// A scene directory of this test process (test processes may run side by side),
// removed when the process ends.
class SceneDirectory {
 public:
  SceneDirectory()
      : dir_(std::filesystem::path(::testing::TempDir()) /
             ("second_campaign_scenes_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~SceneDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

inline std::shared_ptr<SceneLibrary> SecondCampaignScenes() {
  static const SceneDirectory directory;
  static const std::shared_ptr<SceneLibrary> library = [] {
    namespace fs = std::filesystem;
    const fs::path shipped(CELLBREAK_SCENES_DIR);
    const fs::path& dir = directory.Path();
    for (const char* entry : {"MainGamePlay.yaml", "MainGamePlay", "fragments", "Main_Menu.yaml"})
      fs::create_symlink(shipped / entry, dir / entry);
    for (const char* stem : {"PlayerSelection", "Main_Menukyn"})
      std::ofstream(dir / (std::string(stem) + ".yaml")) << "objects:\n  - name: " << stem << "StandIn\n";
    std::ofstream(dir / "build.yaml") << "scenes:\n"
                                         "  - {name: MainGamePlay, file: MainGamePlay.yaml}\n"
                                         "  - {name: Main_Menu, file: Main_Menu.yaml}\n"
                                         "  - {name: PlayerSelection, file: PlayerSelection.yaml}\n"
                                         "  - {name: Main_Menukyn, file: Main_Menukyn.yaml}\n";
    return std::make_shared<SceneLibrary>(dir);
  }();
  return library;
}

class SecondCampaignSceneTest : public ::testing::Test {
 protected:
  // Builds a world on the store as it stands and loads the scene: creation hooks
  // have run, the first frame has not.
  void Load(std::string_view scene = scenes::kMainGamePlay) {
    world_ = std::make_unique<World>(WorldOptions{SecondCampaignScenes(), &store_});
    GameDamageHooks::InstallInto(*world_);  // the shipped scenes play with the game's hooks
    ASSERT_TRUE(world_->LoadSceneNow(scene));
    ASSERT_EQ(world_->FaultCount(), 0u);
  }
  void LoadLevel(int level) {
    store_.WriteInt(keys::kMyCurrentLevel, level);
    Load();
  }
  void Frame() { world_->Step(1.0 / 60.0); }
  void Frames(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60.0) Frame();
  }

  World& world() { return *world_; }
  LevelManagerMaster& Manager() {
    auto* manager = world_->FindComponent<LevelManagerMaster>();
    EXPECT_NE(manager, nullptr);
    return *manager;
  }
  GameObject& Object(std::string_view path) {
    GameObject* object = world_->FindPath(path);
    if (!object) ADD_FAILURE() << "no object " << path;
    return *object;
  }
  // Presses a button as a player would: it must be on screen and interactable.
  void Press(std::string_view path) {
    auto* button = Object(path).GetComponent<Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->Pressable()) << path << " cannot be pressed";
    button->Press();
  }
  static std::string Indexed(const char* prefix, int level) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, level);
    return buffer;
  }

  MemoryProgressStore store_;
  std::unique_ptr<World> world_;
};

}  // namespace cb::testing
