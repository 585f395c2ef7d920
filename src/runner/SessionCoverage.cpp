// What a session reached of the game, for `cellbreak run --coverage`: the scenes
// loaded and the levels their managers set up, the buttons a player could press
// between commands and those pressed. The named methods called are counted by the
// world's invoke observer (Session.cpp).
#include "core/ProgressKeys.h"
#include "platform/engine/ui/Button.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "runner/Session.h"

namespace cb {

void Session::ScanLoadedScene() {
  sceneToScan_ = false;
  if (!coverage_) return;
  bool prison = false, second = false;
  for (const GameObject* o : world_->AllObjects()) {
    for (const auto& c : o->Components()) {
      const std::string& name = c->Class().name;
      coverage_->classes.insert(name);
      prison = prison || name == "LevelManagerMasterFirst";
      second = second || name == "LevelManagerMaster";
    }
  }
  // A level manager sets its scene up for the level index in the store.
  ProgressStore& store = world_->Store();
  if (prison) coverage_->levels["prison"].insert(store.ReadInt(keys::kMyCurrentLevelFirst));
  if (second) coverage_->levels["second"].insert(store.ReadInt(keys::kMyCurrentLevel));
}

void Session::NoteOfferedButtons() {
  const std::string& scene = world_->SceneName();
  if (scene.empty()) return;
  std::set<std::string>* offered = nullptr;
  for (const GameObject* o : world_->AllObjects()) {
    if (!o->ActiveInHierarchy()) continue;
    const Button* button = o->GetComponent<Button>();
    if (!button || !button->Pressable() || !WhyNotPressable(*o).empty()) continue;
    if (!offered) offered = &coverage_->offered[scene];
    offered->insert(o->Path());
  }
}

void Session::NotePressed(const GameObject& button) {
  const std::string& scene = world_->SceneName();
  coverage_->offered[scene].insert(button.Path());
  coverage_->pressed[scene].insert(button.Path());
}

}  // namespace cb
