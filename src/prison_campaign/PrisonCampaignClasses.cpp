#include "prison_campaign/PrisonCampaignClasses.h"

#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/ClassWideValues.h"
#include "prison_campaign/CutsceneManager.h"
#include "prison_campaign/LevelHandlers.h"
#include "prison_campaign/LevelManagerMasterFirst.h"
#include "prison_campaign/StoneBreak.h"
#include "prison_campaign/TimeController.h"
#include "prison_campaign/cutsceneskipper.h"

namespace cb {

void RegisterPrisonCampaignClasses(ClassRegistry& registry) {
  registry.Add<LevelManagerMasterFirst>();
  registry.Add<LevelHandlers>();
  registry.Add<StoneBreak>();
  registry.Add<TimeController>();
  registry.Add<CutsceneManager>();
  registry.Add<cutsceneskipper>();

  // Each reader names the class-wide value itself: the values are per thread, so a
  // reference taken here would read the registering thread's copy.
  const auto text = [](bool value) { return std::string(value ? "true" : "false"); };
  ClassWideValues::Register("LevelManagerMasterFirst.KilledCounter",
                            [] { return std::to_string(LevelManagerMasterFirst::KilledCounter.Get()); });
  ClassWideValues::Register("LevelManagerMasterFirst.nexttoselection",
                            [text] { return text(LevelManagerMasterFirst::nexttoselection.Get()); });
  ClassWideValues::Register("TimeController.isTimeOver", [text] { return text(TimeController::isTimeOver.Get()); });
  ClassWideValues::Register("TimeController.isGamePaused", [text] { return text(TimeController::isGamePaused.Get()); });
  ClassWideValues::Register("TimeController.isAttackMode", [text] { return text(TimeController::isAttackMode.Get()); });
}

}  // namespace cb
