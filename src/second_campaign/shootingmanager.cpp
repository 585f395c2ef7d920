/*
 * Runs the stages off one kill counter, which outside callers raise through ShootingRangeLink and
 * OnFrame compares with a target that grows with the stage number. Reaching the target schedules
 * success, which freezes scaled time and opens its panel; next clears the counter and lets time
 * run again. Fail, Pause and resume follow the same pattern: each sets the time scale, one panel
 * and, through ShowPlay, the enemy UI and audio objects together.
 */
#include "second_campaign/shootingmanager.h"

#include <string>

#include "core/ProgressKeys.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(shootingmanager)

void shootingmanager::Describe(ClassBuilder<shootingmanager>& b) {
  b.Field("enemycounter", &shootingmanager::enemycounter)
      .Field("enemycount", &shootingmanager::enemycount)
      .Field("Fail_Panel", &shootingmanager::Fail_Panel)
      .Field("Pasue_Panel", &shootingmanager::Pasue_Panel)
      .Field("Success_panel", &shootingmanager::Success_panel)
      .Field("Contrller_Panel", &shootingmanager::Contrller_Panel)
      .Field("map", &shootingmanager::map)
      .Field("painfade", &shootingmanager::painfade)
      .Field("enemyui", &shootingmanager::enemyui)
      .Field("audio", &shootingmanager::audio)
      .Field("MainBody", &shootingmanager::MainBody)
      .Field("pent", &shootingmanager::pent)
      .Field("shirt", &shootingmanager::shirt)
      .Field("simpleclothbody", &shootingmanager::simpleclothbody)
      .Field("simplepent", &shootingmanager::simplepent)
      .Field("simpleshirt", &shootingmanager::simpleshirt)
      .Field("levelcount", &shootingmanager::levelcount)
      .Field("trigger", &shootingmanager::trigger);
  b.Method("success", &shootingmanager::success)
      .Method("Fail", &shootingmanager::Fail)
      .Method("next", &shootingmanager::next)
      .Method("Pause", &shootingmanager::Pause)
      .Method("resume", &shootingmanager::resume)
      .Method("Restart", &shootingmanager::Restart)
      .Method("Home", &shootingmanager::Home);
}

namespace {
constexpr int kKillsPerStage = 2;  // stage n needs 2 × n kills
constexpr double kWinDelay = 2.0;  // scaled seconds from the target to the panel
}  // namespace

void shootingmanager::OnCreated() {
  instance = this;
  ShootingRangeLink::running = this;
  Req(enemyui).SetActive(true);
  // Copies properties into the existing materials instead of replacing the references, so whatever
  // is drawn with them takes on the simple look.
  Req(MainBody).CopyPropertiesFrom(Req(simpleclothbody));
  Req(pent).CopyPropertiesFrom(Req(simplepent));
  Req(shirt).CopyPropertiesFrom(Req(simpleshirt));
}

void shootingmanager::OnFrame() {
  Req(enemycounter).SetText("Enemy Killed = " + std::to_string(enemycount));
  // Equality, not "at least": a count that jumps past the target between two
  // frames does not win the stage.
  if (enemycount == kKillsPerStage * levelcount && !trigger) {
    // Set before the call is scheduled: the count stays on the target for many frames, and each of
    // them would otherwise schedule another success.
    trigger = true;
    ScheduleCall(&shootingmanager::success, kWinDelay);
  }
}

void shootingmanager::ShowPlay(bool shown) {
  Req(enemyui).SetActive(shown);
  Req(audio).SetActive(shown);
}

void shootingmanager::success() {
  world().SetTimeScale(0.0f);
  Req(Success_panel).SetActive(true);
  ShowPlay(false);
  trigger = false;
  // Moves the target on while the old count still stands: after stage 1 the count is 2 and the
  // target 4, so clearing trigger does not win again before next zeroes the count.
  ++levelcount;
}

void shootingmanager::next() {
  world().SetTimeScale(1.0f);
  Req(Success_panel).SetActive(false);
  ShowPlay(true);
  enemycount = 0;
}

void shootingmanager::Fail() {
  world().SetTimeScale(0.0f);
  Req(Fail_Panel).SetActive(true);
  ShowPlay(false);
}

void shootingmanager::Pause() {
  world().SetTimeScale(0.0f);
  Req(Pasue_Panel).SetActive(true);
  ShowPlay(false);
}

void shootingmanager::resume() {
  world().SetTimeScale(1.0f);
  Req(Pasue_Panel).SetActive(false);
  ShowPlay(true);
}

void shootingmanager::Restart() {
  world().LoadScene(world().SceneBuildPosition());
  // Lifts the freeze set by the panels, since the time scale belongs to the world and not to this
  // object.
  world().SetTimeScale(1.0f);
}

void shootingmanager::Home() {
  world().LoadScene(scenes::kMainMenukyn);
  world().SetTimeScale(1.0f);
}

}  // namespace cb
