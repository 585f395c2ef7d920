#include "menus/MenusClasses.h"

#include "platform/ClassInfo.h"

namespace cb {

void RegisterMenusClasses(ClassRegistry& registry) { (void)registry; }

}  // namespace cb
