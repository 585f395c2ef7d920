/*
 * Adds the second campaign's component classes to the class registry and publishes the kill
 * counter under a name, so that both can be reached without direct use of the types.
 */
#include "second_campaign/SecondCampaignClasses.h"

#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/ClassWideValues.h"
#include "second_campaign/Conversation_Manager.h"
#include "second_campaign/Destination.h"
#include "second_campaign/GlassUp.h"
#include "second_campaign/KidnapGirl.h"
#include "second_campaign/LevelHandler.h"
#include "second_campaign/LevelManagerMaster.h"
#include "second_campaign/MainGatevan.h"
#include "second_campaign/PlayRayCast.h"
#include "second_campaign/TypeWriterEffect.h"
#include "second_campaign/shootingmanager.h"

namespace cb {

void RegisterSecondCampaignClasses(ClassRegistry& registry) {
  registry.Add<LevelManagerMaster>();
  registry.Add<LevelHandler>();
  registry.Add<Conversation_Manager>();
  registry.Add<Destination>();
  registry.Add<KidnapGirl>();
  registry.Add<TypeWriterEffect>();
  registry.Add<PlayRayCast>();
  registry.Add<GlassUp>();
  registry.Add<MainGatevan>();
  registry.Add<shootingmanager>();
  // The function reads the counter when it is called, so it yields the count of that moment, not
  // of registration. It captures nothing because the counter is static.
  ClassWideValues::Register("LevelManagerMaster.KilledCounter",
                            [] { return std::to_string(LevelManagerMaster::KilledCounter.Get()); });
}

}  // namespace cb
