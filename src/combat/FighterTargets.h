#pragma once
// Where the fist fighters find their targets. Each campaign's level manager
// publishes its Shooter here when it becomes the running one (where it sets its
// own `ins`), so the fighters need none of the campaigns' classes.
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

// One campaign's target: a weak handle to the manager that published it and that
// manager's own Shooter field. Like `ins`, it reads empty once the manager is
// destroyed or its world is not the one running; the field is read only while the
// manager lives, so it is always the manager's current Shooter.
class FighterTargetSlot {
 public:
  void Publish(const Component& manager, const ObjectRef& shooter) {
    manager_ = &manager;
    shooter_ = &shooter;
  }
  void Clear() { *this = FighterTargetSlot(); }
  // Whether a manager published this slot and is still there.
  bool Published() const { return manager_.Get() != nullptr; }
  // The published manager's Shooter field, to be read at once (the manager may
  // go later); null when none is published.
  const ObjectRef* ShooterField() const { return Published() ? shooter_ : nullptr; }

 private:
  ComponentRef manager_;
  const ObjectRef* shooter_ = nullptr;
};

struct FighterTargets {
  static inline thread_local FighterTargetSlot prison;  // LevelManagerMasterFirst: modes 0 and 3
  static inline thread_local FighterTargetSlot second;  // LevelManagerMaster: mode 1
};

}  // namespace cb
