#pragma once
// A small world built in code for the second campaign's components: a running
// level manager (its object kept inactive, so that only what a test calls runs),
// its cue source and panels, and helpers to make objects and run frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "second_campaign/LevelManagerMaster.h"

namespace cb::testing {

class SecondCampaignRig : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  SecondCampaignRig() {
    GameObject& holder = world_.CreateObject("LevelManager", nullptr, false);
    manager_ = &holder.AddComponent<LevelManagerMaster>();
    manager_->custom = &Make("Cue").AddComponent<AudioSource>();  // a source plays on an active object
    manager_->clearsound = AudioClip{"levelclear"};
    manager_->enemyappear = AudioClip{"enemyappear"};
    manager_->Successpanel = &Make("Successpanel", false);
    GameObject& controls = Make("RFPScanvas");
    controls.AddComponent<Canvas>();
    manager_->RFPScanvas = &controls;
    LevelManagerMaster::ins = manager_;
  }

  GameObject& Make(const std::string& name, bool active = true, GameObject* parent = nullptr) {
    return world_.CreateObject(name, parent, active);
  }
  Animator& MakeAnimated(const std::string& name, std::initializer_list<const char*> states) {
    Animator& animator = Make(name).AddComponent<Animator>();
    animator.states.push_back(Named("Idle"));
    for (const char* state : states) animator.states.push_back(Named(state));
    animator.defaultState = "Idle";
    return animator;
  }
  static AnimatorState Named(const char* name) {
    AnimatorState state;
    state.name = name;
    return state;
  }
  void SetLevel(int level) { store_.WriteInt(keys::kMyCurrentLevel, level); }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) world_.Step(kFrame);
  }
  void Frames(double seconds) { Frame(static_cast<int>(seconds / kFrame + 0.5)); }
  std::size_t Plays(const char* clip) { return world_.Service<Audio>().CountOf(clip); }

  MemoryProgressStore store_;
  World world_{WorldOptions{nullptr, &store_}};
  LevelManagerMaster* manager_ = nullptr;
};

}  // namespace cb::testing
