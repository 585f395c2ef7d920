#pragma once
// A world running shipped scenes, for the tests of the game folders. Each folder
// names the scenes it is about; every other scene of the build list is an empty
// stand-in, so that a load of a scene another folder owns is seen as a scene change
// whatever that scene holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include <unistd.h>

#include "game/GameDamageHooks.h"
#include "platform/engine/ui/Button.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {

// The shipped build list in a directory of this test process (test processes run
// side by side), removed when the process ends. The named scenes are copies of the
// shipped files, with their folders and the shared fragments (copies: a scene file
// may not lead outside its directory through a link).
class ShippedSceneDirectory {
 public:
  explicit ShippedSceneDirectory(const std::vector<std::string>& shipped) {
    namespace fs = std::filesystem;
    dir_ = fs::path(::testing::TempDir()) / ("cellbreak_scenes_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path from(CELLBREAK_SCENES_DIR);
    fs::copy(from / "fragments", dir_ / "fragments", fs::copy_options::recursive);
    const SceneLibrary real(from);
    std::string list = "scenes:\n";
    for (const std::string& name : real.Names()) {
      list += "  - {name: \"" + name + "\", file: \"" + name + ".yaml\"}\n";
      if (std::find(shipped.begin(), shipped.end(), name) == shipped.end()) {
        std::ofstream(dir_ / (name + ".yaml")) << "objects: []\n";
        continue;
      }
      fs::copy_file(from / (name + ".yaml"), dir_ / (name + ".yaml"));
      if (fs::is_directory(from / name)) fs::copy(from / name, dir_ / name, fs::copy_options::recursive);
    }
    std::ofstream(dir_ / "build.yaml") << list;
    library_ = std::make_shared<SceneLibrary>(dir_);
  }
  ~ShippedSceneDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ShippedSceneDirectory(const ShippedSceneDirectory&) = delete;
  ShippedSceneDirectory& operator=(const ShippedSceneDirectory&) = delete;

  std::shared_ptr<const SceneLibrary> Library() const { return library_; }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<const SceneLibrary> library_;
};

// A world on those scenes with a store that outlives it, its trace recorded, and
// the lookups and presses of a player.
class ShippedSceneTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit ShippedSceneTest(std::shared_ptr<const SceneLibrary> scenes) : scenes_(std::move(scenes)) {}

  // A fresh world on the same store, as after a restart of the game.
  void NewWorld() {
    world_.reset();
    events_.clear();
    world_ = std::make_unique<World>(WorldOptions{scenes_, &store_});
    GameDamageHooks::InstallInto(*world_);  // the shipped scenes play with the game's hooks
    world_->SetTraceSink([this](const TraceEvent& e) { events_.push_back(e); });
  }
  // A fresh world with the scene loaded: creation hooks have run, the first frame
  // has not.
  void LoadFresh(std::string_view scene) {
    NewWorld();
    ASSERT_TRUE(world_->LoadSceneNow(scene)) << Faults();
    ASSERT_EQ(world_->FaultCount(), 0u) << Faults();
  }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) world_->Step(kFrame);
  }
  // Runs frames for about this many seconds of real time.
  void Frames(double seconds) { Frame(static_cast<int>(seconds / kFrame + 0.5)); }

  World& world() { return *world_; }
  GameObject& Object(std::string_view path) {
    GameObject* o = world_->FindPath(path);
    if (!o) throw std::runtime_error("no object " + std::string(path) + " in " + world_->SceneName());
    return *o;
  }
  template <class T>
  T& Comp(std::string_view path) {
    T* c = Object(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + std::string(path));
    return *c;
  }
  bool Shown(std::string_view path) { return Object(path).ActiveInHierarchy(); }
  bool Interactable(std::string_view path) { return Comp<Button>(path).interactable; }

  // Presses the button on the object as a player would: only when it is pressable.
  void Press(std::string_view path) { PressButton(Object(path), path); }
  static void PressButton(GameObject& object, std::string_view what) {
    auto* button = object.GetComponent<Button>();
    ASSERT_NE(button, nullptr) << what;
    ASSERT_TRUE(button->Pressable()) << what << " cannot be pressed now";
    button->Press();
  }
  // Presses the first pressable button of the scene wired to this call.
  void Tap(std::string_view cls, std::string_view method, MethodArg arg = {}) {
    Button* found = FindButton(cls, method, arg, true);
    ASSERT_NE(found, nullptr) << "no pressable button calls " << cls << "." << method << " " << FormatArg(arg);
    found->Press();
  }
  Button* FindButton(std::string_view cls, std::string_view method, const MethodArg& arg, bool pressable) {
    for (GameObject* o : world_->AllObjects())
      for (Button* b : o->GetComponents<Button>()) {
        if (pressable && !b->Pressable()) continue;
        for (const Wiring& w : b->onClick)
          if (w.Calls(cls, method) && (std::holds_alternative<std::monostate>(arg) || w.arg == arg)) return b;
      }
    return nullptr;
  }

  std::vector<std::string> Events(TraceKind kind) const {
    std::vector<std::string> out;
    for (const TraceEvent& e : events_)
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  std::string Faults() const {
    std::string out;
    for (const std::string& f : Events(TraceKind::Fault)) out += f + "\n";
    return out;
  }
  int Read(std::string_view key) const { return store_.ReadInt(key); }
  // "Objective 07" from ("Objective ", 7).
  static std::string Indexed(const char* prefix, int level) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, level);
    return buffer;
  }

  MemoryProgressStore store_;
  std::unique_ptr<World> world_;
  std::vector<TraceEvent> events_;

 private:
  std::shared_ptr<const SceneLibrary> scenes_;
};

}  // namespace cb::test
