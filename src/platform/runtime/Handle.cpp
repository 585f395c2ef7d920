#include "platform/runtime/Handle.h"

#include "platform/runtime/World.h"

namespace cb {

ObjectRef::ObjectRef(const GameObject* object) {
  if (object) bits_ = object->world().BitsOf(*object);
}

GameObject* ObjectRef::Get() const {
  if (bits_.world == 0) return nullptr;
  World* w = World::CurrentOrNull();
  return w ? w->ResolveObject(bits_) : nullptr;
}

ComponentRef::ComponentRef(const Component* component) {
  if (component) bits_ = component->world().BitsOf(*component);
}

Component* ComponentRef::Get() const {
  if (bits_.world == 0) return nullptr;
  World* w = World::CurrentOrNull();
  return w ? w->ResolveComponent(bits_) : nullptr;
}

}  // namespace cb
