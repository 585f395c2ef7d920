#include "vehicles/StopTraffic.h"

#include <optional>

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "vehicles/MySimpleWpSystem.h"

namespace cb {

CB_DEFINE_COMPONENT(StopTraffic)

void StopTraffic::Describe(ClassBuilder<StopTraffic>& b) {
  b.Field("dist", &StopTraffic::dist)
      .Field("StopedMovementDelay", &StopTraffic::StopedMovementDelay)
      .Field("parentObjWithWpScript", &StopTraffic::parentObjWithWpScript);
}

void StopTraffic::OnAfterFrame() {
  GameObject& self = gameObject();
  const std::optional<RayHit> probe = world().Service<PhysicsWorld>().Raycast(self.Position(), self.Forward(), dist);
  hit = probe.value_or(RayHit{});
  StopOtherVehicle();
}

void StopTraffic::StopOtherVehicle() {
  const bool blocked = hit.object && (hit.object->tag == "Player" || hit.object->tag == "green");
  auto& vehicle = Vehicle();
  if (!blocked) {
    vehicle.hasTires = true;
    vehicle.isMoving = true;
  } else if (vehicle.isMoving) {
    vehicle.isMoving = false;
    vehicle.hasTires = false;
  }
}

// The object's first MySimpleWpSystem stays its first while it lives (components
// are added after the others), so the one found is kept for as long as the field
// names the same object.
MySimpleWpSystem& StopTraffic::Vehicle() {
  GameObject& object = Req(parentObjWithWpScript);
  if (MySimpleWpSystem* known = vehicle_.Get(); known && &known->gameObject() == &object) return *known;
  MySimpleWpSystem& found = ReqComponent<MySimpleWpSystem>(parentObjWithWpScript);
  vehicle_ = &found;
  return found;
}

}  // namespace cb
