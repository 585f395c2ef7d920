/*
 * A handle made from null stays empty; otherwise the object's own world supplies the bits.
 */
#include "platform/runtime/Handle.h"

#include "platform/runtime/World.h"

namespace cb {

ObjectRef::ObjectRef(const GameObject* object) {
  if (object) bits_ = object->world().BitsOf(*object);
}

ComponentRef::ComponentRef(const Component* component) {
  if (component) bits_ = component->world().BitsOf(*component);
}

}  // namespace cb
