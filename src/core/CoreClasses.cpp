#include "core/CoreClasses.h"

#include "platform/reflect/ClassInfo.h"

namespace cb {

void RegisterCoreClasses(ClassRegistry& registry) { (void)registry; }

}  // namespace cb
