#pragma once
// A prison level's time limit: counts the level time down in scaled time, shows
// what is left every frame and fails the level the first time it runs out.
#include <string>
#include <vector>

#include "platform/engine/ui/Text.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/PerWorld.h"

namespace cb {

class TimeController : public Component {
  CB_COMPONENT(TimeController)
 public:
  // Class-wide flags, shared by every timer of the running scene.
  static inline thread_local PerWorld<bool> isTimeOver;    // the time-out has been reported
  static inline thread_local PerWorld<bool> isGamePaused;  // while set the countdown stands still
  static inline thread_local PerWorld<bool> isAttackMode;  // 10 s of the level time have passed

  Ref<Text> timecounterText;
  Ref<Text> TimeUptext;
  std::vector<int> timeToCompleteLevels;  // seconds; only the entry at `remainder` is used
  float timeToCompleteLevel = 0.0f;       // remaining seconds
  bool checkIt = false;
  int remainder = 0;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  // Restarts the countdown with 10 seconds.
  void starton_failtime();

  // The label for a remaining time: "00:0" + minutes + ":" + two-digit seconds
  // (minutes of 10 or more print in full, so 600 s reads "00:010:00").
  static std::string Format(float remaining);

  static void Describe(ClassBuilder<TimeController>& b);
};

}  // namespace cb
