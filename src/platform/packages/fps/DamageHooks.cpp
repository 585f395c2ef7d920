/*
 * Keeps one set of hooks per world in a world service, which Install replaces and For reads.
 */
#include "platform/packages/fps/DamageHooks.h"

#include "platform/runtime/World.h"
#include "platform/runtime/WorldService.h"

namespace cb {
namespace {

// Holds a world's hooks; a world service so that every world has its own.
class DamageHooksService : public WorldService {
 public:
  explicit DamageHooksService(World& world) : WorldService(world), hooks_(std::make_shared<DamageHooks>()) {}
  void Install(std::unique_ptr<DamageHooks> hooks) {
    // Null becomes a fresh default object, so callers can use the result of For without a null
    // check.
    hooks_ = hooks ? std::shared_ptr<DamageHooks>(std::move(hooks)) : std::make_shared<DamageHooks>();
  }
  // Returned by value: the caller's share keeps the old hooks alive if Install replaces them
  // mid-call.
  std::shared_ptr<DamageHooks> Hooks() const { return hooks_; }

 private:
  std::shared_ptr<DamageHooks> hooks_;
};

}  // namespace

void DamageHooks::Install(World& world, std::unique_ptr<DamageHooks> hooks) {
  world.Service<DamageHooksService>().Install(std::move(hooks));
}

std::shared_ptr<DamageHooks> DamageHooks::For(World& world) { return world.Service<DamageHooksService>().Hooks(); }

}  // namespace cb
