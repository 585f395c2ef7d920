#include "platform/PlatformClasses.h"

#include "platform/Button.h"
#include "platform/ClassInfo.h"

namespace cb {

void RegisterPlatformClasses(ClassRegistry& registry) { registry.Add<Button>(); }

}  // namespace cb
