/*
 * Makes this folder's seven component classes known to the registry and publishes five class-wide
 * values under text names. Each value is registered as a small function returning a string, so it
 * is read when asked for and not when registered.
 */
#include "prison_campaign/PrisonCampaignClasses.h"

#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/ClassWideValues.h"
#include "prison_campaign/CutsceneManager.h"
#include "prison_campaign/Destination1.h"
#include "prison_campaign/LevelHandlers.h"
#include "prison_campaign/LevelManagerMasterFirst.h"
#include "prison_campaign/StoneBreak.h"
#include "prison_campaign/TimeController.h"
#include "prison_campaign/cutsceneskipper.h"

namespace cb {

namespace {
// std::to_string would turn a bool into "1" or "0"; this gives the words instead.
std::string TrueOrFalse(bool value) { return value ? "true" : "false"; }
}  // namespace

void RegisterPrisonCampaignClasses(ClassRegistry& registry) {
  registry.Add<LevelManagerMasterFirst>();
  registry.Add<LevelHandlers>();
  registry.Add<Destination1>();
  registry.Add<StoneBreak>();
  registry.Add<TimeController>();
  registry.Add<CutsceneManager>();
  registry.Add<cutsceneskipper>();

  // Each reader names the class-wide value itself: the values are per thread, so a
  // reference taken here would read the registering thread's copy.
  ClassWideValues::Register("LevelManagerMasterFirst.KilledCounter",
                            [] { return std::to_string(LevelManagerMasterFirst::KilledCounter.Get()); });
  // The quoted name and the variable in the lambda are tied together only by hand, so renaming or
  // moving a flag means changing both.
  ClassWideValues::Register("LevelManagerMasterFirst.nexttoselection",
                            [] { return TrueOrFalse(LevelManagerMasterFirst::nexttoselection.Get()); });
  ClassWideValues::Register("TimeController.isTimeOver", [] { return TrueOrFalse(TimeController::isTimeOver.Get()); });
  ClassWideValues::Register("TimeController.isGamePaused",
                            [] { return TrueOrFalse(TimeController::isGamePaused.Get()); });
  ClassWideValues::Register("TimeController.isAttackMode",
                            [] { return TrueOrFalse(TimeController::isAttackMode.Get()); });
}

}  // namespace cb
