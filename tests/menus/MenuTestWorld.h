#pragma once
// A world running the shipped menu scenes. The scene directory is a copy of the
// menu scene files beside empty stand-ins for every other scene of the build list,
// so that a load of a gameplay scene can be seen to happen whether or not that scene
// is finished yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ui/Button.h"
#include "platform/store/ProgressStore.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/runtime/World.h"

namespace cb::test {

inline const std::vector<std::string>& MenuSceneFiles() {
  static const std::vector<std::string> files = {"Startkyn",      "cityselectionkyn", "Main_Menukyn",
                                                 "PlayerSelection", "CarSelection 1",  "PlayerSelectionPrisonkyn"};
  return files;
}

class MenuSceneDir {
 public:
  MenuSceneDir() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("cellbreak-menus-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    const std::filesystem::path shipped(CELLBREAK_SCENES_DIR);
    SceneLibrary real(shipped);
    std::string list = "scenes:\n";
    for (const std::string& name : real.Names()) {
      list += "  - {name: \"" + name + "\", file: \"" + name + ".yaml\"}\n";
      const bool menu = std::find(MenuSceneFiles().begin(), MenuSceneFiles().end(), name) != MenuSceneFiles().end();
      if (menu)
        std::filesystem::copy_file(shipped / (name + ".yaml"), dir_ / (name + ".yaml"));
      else
        std::ofstream(dir_ / (name + ".yaml")) << "objects: []\n";
    }
    std::ofstream(dir_ / "build.yaml") << list;
    library_ = std::make_shared<SceneLibrary>(dir_);
  }
  ~MenuSceneDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::shared_ptr<const SceneLibrary> Library() const { return library_; }

  static MenuSceneDir& Shared() {
    static MenuSceneDir dir;
    return dir;
  }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<const SceneLibrary> library_;
};

class MenuTestWorld : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override { NewWorld(); }

  // A fresh world on the same store, as after a restart of the game.
  void NewWorld() {
    world.reset();
    world = std::make_unique<World>(WorldOptions{MenuSceneDir::Shared().Library(), &store});
    world->SetTraceSink([this](const TraceEvent& e) { events.push_back(e); });
  }

  void Load(std::string_view scene) {
    ASSERT_TRUE(world->LoadSceneNow(scene)) << Faults();
    Frame();
  }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) world->Step(kFrame);
  }
  // Runs frames for about this many seconds of real time.
  void Seconds(double seconds) { Frame(static_cast<int>(seconds / kFrame + 0.5)); }

  GameObject& Obj(std::string_view path) {
    GameObject* o = world->FindPath(path);
    if (!o) throw std::runtime_error("no object " + std::string(path) + " in " + world->SceneName());
    return *o;
  }
  template <class T>
  T& Comp(std::string_view path) {
    T* c = Obj(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + std::string(path));
    return *c;
  }
  bool Shown(std::string_view path) { return Obj(path).ActiveInHierarchy(); }
  bool Interactable(std::string_view path) { return Comp<Button>(path).interactable; }

  // Presses the button on the object as a player would: only when it is pressable.
  void Press(std::string_view path) {
    Button& b = Comp<Button>(path);
    ASSERT_TRUE(b.Pressable()) << path << " cannot be pressed now";
    b.Press();
  }
  // Presses the first pressable button of the scene wired to this call.
  void Tap(std::string_view cls, std::string_view method, MethodArg arg = {}) {
    Button* found = FindButton(cls, method, arg, true);
    ASSERT_NE(found, nullptr) << "no pressable button calls " << cls << "." << method << " " << FormatArg(arg);
    found->Press();
  }
  Button* FindButton(std::string_view cls, std::string_view method, const MethodArg& arg, bool pressable) {
    for (GameObject* o : world->AllObjects())
      for (Button* b : o->GetComponents<Button>()) {
        if (pressable && !b->Pressable()) continue;
        for (const Wiring& w : b->onClick)
          if (w.Calls(cls, method) && (std::holds_alternative<std::monostate>(arg) || w.arg == arg)) return b;
      }
    return nullptr;
  }

  std::vector<std::string> Events(TraceKind kind) const {
    std::vector<std::string> out;
    for (const TraceEvent& e : events)
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  std::string Faults() const {
    std::string out;
    for (const std::string& f : Events(TraceKind::Fault)) out += f + "\n";
    return out;
  }
  int Read(std::string_view key) const { return store.ReadInt(key); }

  MemoryProgressStore store;
  std::unique_ptr<World> world;
  std::vector<TraceEvent> events;
};

}  // namespace cb::test
