#include "runner/GameClasses.h"

#include "platform/ClassInfo.h"
#include "platform/PlatformClasses.h"

namespace cb {

void RegisterGameClasses() {
  ClassRegistry& registry = ClassRegistry::Global();
  RegisterPlatformClasses(registry);
}

}  // namespace cb
