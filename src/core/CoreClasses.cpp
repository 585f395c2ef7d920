/*
 * Registers the advert component and publishes its forMenu flag as text under a fixed name.
 */
#include "core/CoreClasses.h"

#include <string>

#include "core/AdsCalling.h"
#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/ClassWideValues.h"

namespace cb {

void RegisterCoreClasses(ClassRegistry& registry) {
  registry.Add<AdsCalling>();
  // The lambda reads the flag when called, not at registration.
  ClassWideValues::Register("AdsCalling.forMenu",
                            [] { return std::string(AdsCalling::forMenu.Get() ? "true" : "false"); });
}

}  // namespace cb
