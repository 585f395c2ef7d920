#pragma once

namespace cb {
class ClassRegistry;
// Registers the runtime's own components (buttons, colliders, ...).
void RegisterPlatformClasses(ClassRegistry& registry);
}  // namespace cb
