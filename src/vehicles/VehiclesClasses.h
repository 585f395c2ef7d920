#pragma once

namespace cb {
class ClassRegistry;
// Registers the component classes of this folder for scene files.
void RegisterVehiclesClasses(ClassRegistry& registry);
}  // namespace cb
