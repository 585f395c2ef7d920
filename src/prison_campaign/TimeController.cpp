/*
 * Counts a level's seconds down to a failure. OnFirstFrame loads the limit and clears the flags;
 * OnFrame then steps the time, raises attack mode, reports a time-out once and writes the label.
 * The flags are shared, so one timer's reset reaches the others in its world.
 */
#include "prison_campaign/TimeController.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

#include <cmath>

#include "prison_campaign/LevelManagerMasterFirst.h"

namespace cb {

CB_DEFINE_COMPONENT(TimeController)

void TimeController::Describe(ClassBuilder<TimeController>& b) {
  using T = TimeController;
  b.Field("timecounterText", &T::timecounterText).Field("TimeUptext", &T::TimeUptext);
  b.Field("timeToCompleteLevels", &T::timeToCompleteLevels).Field("timeToCompleteLevel", &T::timeToCompleteLevel);
  b.Field("checkIt", &T::checkIt).Field("remainder", &T::remainder);
  b.Method("starton_failtime", &T::starton_failtime);
}

namespace {
constexpr float kRestartSeconds = 10.0f;
constexpr float kAttackAfterSeconds = 10.0f;
}  // namespace

std::string TimeController::Format(float remaining) {
  const int minutes = static_cast<int>(std::trunc(std::fabs(remaining) / 60.0f));
  const int seconds = static_cast<int>(std::trunc(remaining)) % 60;
  std::string label = "00:0" + std::to_string(minutes) + ":";
  if (seconds <= 9) label += "0";
  return label + std::to_string(seconds);
}

void TimeController::OnCreated() { remainder = 0; }

void TimeController::OnFirstFrame() {
  isAttackMode = false;
  timeToCompleteLevel = static_cast<float>(At(timeToCompleteLevels, static_cast<std::size_t>(remainder)));
  checkIt = false;
  isTimeOver = false;
  isGamePaused = false;
}

void TimeController::OnFrame() {
  // The label shows the time as it was before this frame's step.
  const std::string label = Format(timeToCompleteLevel);
  float t = timeToCompleteLevel;
  // Zero still takes a step, because only a time below zero fails the level.
  if (t >= 0.0f && !isGamePaused.Get()) {
    t -= static_cast<float>(world().Time().delta);
    timeToCompleteLevel = t;
  }
  // With a limit of 60 this holds from 50 remaining seconds down.
  if (t <= static_cast<float>(At(timeToCompleteLevels, static_cast<std::size_t>(remainder))) - kAttackAfterSeconds)
    isAttackMode = true;
  if (t < 0.0f && !isTimeOver.Get()) {
    LevelManagerMasterFirst::Running().Failed();
    isTimeOver = true;
  }
  Req(timecounterText).SetText(label);
}

// Clearing isTimeOver lets the next time-out call Failed again.
void TimeController::starton_failtime() {
  isAttackMode = false;
  timeToCompleteLevel = kRestartSeconds;
  checkIt = false;
  isTimeOver = false;
  isGamePaused = false;
}

}  // namespace cb
