#include "platform/engine/input/TouchInput.h"

#include <vector>

#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/view/Camera.h"
#include "platform/runtime/World.h"

namespace cb {

void TouchInput::Change(Key& key, bool down) {
  if (down && !key.held) key.down = true;
  if (!down && key.held) key.up = true;
  key.held = down;
}

const TouchInput::Key& TouchInput::Find(std::string_view name) const {
  static const Key released;
  auto it = buttons_.find(std::string(name));
  return it == buttons_.end() ? released : it->second;
}

float TouchInput::GetAxis(std::string_view name) const {
  auto it = axes_.find(std::string(name));
  return it == axes_.end() ? 0.0f : it->second;
}

void TouchInput::SetPointer(glm::vec2 position, bool down) {
  pointerPosition_ = position;
  Change(pointer_, down);
}

void TouchInput::ReleaseAll() {
  for (auto& [name, key] : buttons_) Change(key, false);
  Change(pointer_, false);
  axes_.clear();
}

void TouchInput::PickDragTarget() {
  dragTarget_.Reset();
  Camera* camera = Camera::Main(world_);
  if (!camera) return;
  const Ray ray = camera->ScreenPointToRay(pointerPosition_);
  auto hit = world_.Service<PhysicsWorld>().Raycast(ray.origin, ray.direction, camera->farClipPlane, kPointerLayerMask);
  if (hit && hit->object) dragTarget_ = ObjectRef(hit->object);
}

void TouchInput::Frame(double) {
  if (pointer_.down) PickDragTarget();
  if (!pointer_.held) {
    dragTarget_.Reset();
    return;
  }
  GameObject* target = dragTarget_.Get();
  if (!target || !target->ActiveInHierarchy()) return;
  // A handler may add or remove components: walk handles taken beforehand.
  std::vector<ComponentRef> receivers;
  for (const auto& c : target->Components()) receivers.emplace_back(c.get());
  for (const auto& r : receivers) {
    Component* c = r.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    world_.Guarded(*c, "OnPointerDrag", [c] { c->OnPointerDrag(); });
  }
}

void TouchInput::EndFrame() {
  for (auto& [name, key] : buttons_) key.down = key.up = false;
  pointer_.down = pointer_.up = false;
}

}  // namespace cb
