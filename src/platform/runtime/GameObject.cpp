/*
 * Places a scene object in its tree and leaves activation, reparenting and component creation to
 * its world. The local setters store only local values and mark the subtree stale; the world
 * placement is worked out when Position or Rotation next reads it. The world-space setters convert
 * to local values through the parent, so both kinds of change take the same path.
 */
#include "platform/runtime/GameObject.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/runtime/World.h"

namespace cb {

GameObject::~GameObject() = default;

SourcePlace GameObject::Source() const { return world_->SourcePlaceOf(source_); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->OnSetActive(*this, active);
}

GameObject* GameObject::FindChild(std::string_view path) const { return World::WalkPath(*this, path).found; }

void GameObject::SetParent(GameObject* parent, bool keepWorldPlacement) {
  if (parent == parent_) return;
  // Both are read before Reparent, since afterwards they would be derived from the new parent.
  const glm::vec3 position = Position();
  const glm::quat rotation = Rotation();
  world_->Reparent(*this, parent);
  if (keepWorldPlacement) {
    SetPosition(position);
    SetRotation(rotation);
  }
}

std::string GameObject::Path() const {
  std::string path = name;
  const GameObject* o = this;
  while (o->parent_) {
    o = o->parent_;
    path = o->name + "/" + path;
  }
  return (template_ ? "$" : "/") + path;
}

void GameObject::SetLocalPosition(const glm::vec3& position) {
  localPosition_ = position;
  PlacementChangedInSubtree();
}

void GameObject::SetLocalRotation(const glm::quat& rotation) {
  localRotation_ = rotation;
  PlacementChangedInSubtree();
}

void GameObject::PlacementChangedInSubtree() {
  // While the object is stale, further moves neither raise the version nor call the watcher again;
  // reading the world placement re-arms both.
  if (placementDirty_) return;
  placementDirty_ = true;
  // On overflow the count wraps to 0 and steps on to 1.
  if (++placementVersion_ == 0) placementVersion_ = 1;
  if (watcher_) watcher_->PlacementChanged(*this);
  for (GameObject* child : children_) child->PlacementChangedInSubtree();
}

void GameObject::UpdatePlacement() const {
  if (parent_) {
    // These reads refresh a stale parent first, up to the root, so no fresh object is left under a
    // stale one.
    const glm::vec3& parentPosition = parent_->Position();
    const glm::quat& parentRotation = parent_->Rotation();
    position_ = parentPosition + parentRotation * localPosition_;
    rotation_ = parentRotation * localRotation_;
  } else {
    position_ = localPosition_;
    rotation_ = localRotation_;
  }
  placementDirty_ = false;
}

void GameObject::SetPosition(const glm::vec3& world) {
  if (!parent_) {
    SetLocalPosition(world);
    return;
  }
  // The inverse of UpdatePlacement: under an unrotated parent at (10, 0, 0), world (12, 0, 0) is
  // stored as local (2, 0, 0).
  SetLocalPosition(glm::inverse(parent_->Rotation()) * (world - parent_->Position()));
}

void GameObject::SetRotation(const glm::quat& world) {
  SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world) : world);
}

void GameObject::PlaceAt(const GameObject& placement) {
  SetPosition(placement.Position());
  SetRotation(placement.Rotation());
}

glm::vec3 GameObject::Forward() const { return Rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 GameObject::Right() const { return Rotation() * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 GameObject::Up() const { return Rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }

Component* GameObject::GetComponent(const ClassInfo& cls) const {
  for (const auto& c : components_)
    if (c->Class().IsA(cls)) return c.get();
  return nullptr;
}

Component& GameObject::AddComponent(const ClassInfo& cls) { return world_->AddComponent(*this, cls); }

}  // namespace cb
