#include "prison_campaign/PrisonCampaignClasses.h"

#include "platform/ClassInfo.h"

namespace cb {

void RegisterPrisonCampaignClasses(ClassRegistry& registry) { (void)registry; }

}  // namespace cb
