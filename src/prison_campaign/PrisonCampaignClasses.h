#pragma once

namespace cb {
class ClassRegistry;
// Registers the component classes of this folder for scene files.
void RegisterPrisonCampaignClasses(ClassRegistry& registry);
}  // namespace cb
