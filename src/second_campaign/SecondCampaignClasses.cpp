#include "second_campaign/SecondCampaignClasses.h"

#include "platform/ClassInfo.h"

namespace cb {

void RegisterSecondCampaignClasses(ClassRegistry& registry) { (void)registry; }

}  // namespace cb
