#include "platform/runtime/PerWorld.h"

#include <unordered_map>

#include "platform/runtime/World.h"
#include "platform/runtime/WorldService.h"

namespace cb {

namespace {
// The class-wide values of one world, by the address of their PerWorld object;
// they go with the world's services when it ends.
class PerWorldValues final : public WorldService {
 public:
  explicit PerWorldValues(World& world) : WorldService(world) {}
  void* Get(const void* key, std::shared_ptr<void> (*make)()) {
    std::shared_ptr<void>& value = values_[key];
    if (!value) value = make();
    return value.get();
  }

 private:
  std::unordered_map<const void*, std::shared_ptr<void>> values_;
};
}  // namespace

void* PerWorldValue(const void* key, std::shared_ptr<void> (*make)()) {
  return World::Current().Service<PerWorldValues>().Get(key, make);
}

}  // namespace cb
