#include "second_campaign/SecondCampaignClasses.h"

#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/ClassWideValues.h"
#include "second_campaign/LevelManagerMaster.h"

namespace cb {

void RegisterSecondCampaignClasses(ClassRegistry& registry) {
  registry.Add<LevelManagerMaster>();
  ClassWideValues::Register("LevelManagerMaster.KilledCounter",
                            [] { return std::to_string(LevelManagerMaster::KilledCounter.Get()); });
}

}  // namespace cb
