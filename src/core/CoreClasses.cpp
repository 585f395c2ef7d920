#include "core/CoreClasses.h"

#include "platform/ClassInfo.h"

namespace cb {

void RegisterCoreClasses(ClassRegistry& registry) { (void)registry; }

}  // namespace cb
