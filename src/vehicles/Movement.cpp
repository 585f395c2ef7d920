/*
 * Adds velocity times the scaled frame time to the position each frame, so the speed does not
 * depend on the frame rate.
 */
#include "vehicles/Movement.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Movement)

void Movement::Describe(ClassBuilder<Movement>& b) { b.Field("movementVector", &Movement::movementVector); }

void Movement::OnFrame() {
  GameObject& self = gameObject();
  self.SetPosition(self.Position() + movementVector * static_cast<float>(world().Time().delta));
}

}  // namespace cb
