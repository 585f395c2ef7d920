#pragma once
// A scene object: name, tag, layer, own active flag, place in the hierarchy,
// placement and components. Objects belong to their world and are created and
// destroyed only through it.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/runtime/BlockPool.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/scene/SourcePlace.h"

namespace cb {

class GameObject;
class World;

// An object's tag: read like a string; written through here, so that its world
// can keep the answers of its look-ups by tag until a tag changes.
class ObjectTag {
 public:
  explicit ObjectTag(GameObject& owner, std::string_view value = "Untagged") : owner_(&owner), value_(value) {}
  ObjectTag(const ObjectTag&) = delete;
  ObjectTag& operator=(const ObjectTag& other) { return *this = std::string_view(other.value_); }
  ObjectTag& operator=(std::string_view value);

  operator const std::string&() const { return value_; }
  const std::string& str() const { return value_; }
  friend bool operator==(const ObjectTag& tag, std::string_view text) { return tag.value_ == text; }
  friend std::ostream& operator<<(std::ostream& out, const ObjectTag& tag);

 private:
  GameObject* owner_;
  std::string value_;
};

// The lists every object holds, in memory of the block pool.
using ObjectList = std::vector<GameObject*, PoolAllocator<GameObject*>>;
using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

class PlacementWatcher {
 public:
  virtual void PlacementChanged(GameObject& object) = 0;

 protected:
  ~PlacementWatcher() = default;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();
  CB_POOLED_ALLOCATION

  std::string name;
  ObjectTag tag{*this};
  int layer = 0;

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsTemplate() const { return template_; }
  bool PendingDestroy() const { return pendingDestroy_; }

  GameObject* Parent() const { return parent_; }
  const ObjectList& Children() const { return children_; }
  std::size_t ChildCount() const { return children_.size(); }
  GameObject* Child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // A direct child by name, or a relative path "A/B/C" of children.
  GameObject* FindChild(std::string_view path) const;
  void SetParent(GameObject* parent, bool keepWorldPlacement = true);
  // "/Root/Child/Grandchild"; templates start with "$".
  std::string Path() const;

  // Placement. Local values are relative to the parent; the world placement is
  // kept from the last time it was asked for, until this object's or an
  // ancestor's local placement or parent changes.
  const glm::vec3& LocalPosition() const { return localPosition_; }
  const glm::quat& LocalRotation() const { return localRotation_; }
  void SetLocalPosition(const glm::vec3& position);
  void SetLocalRotation(const glm::quat& rotation);
  // A UI object's box on the screen in pixels (x, y from the top-left, width,
  // height), as the scene gives it; drawings lay out the objects without one.
  std::optional<glm::vec4> rect;
  glm::vec3 Position() const {
    if (placementDirty_) UpdatePlacement();
    return position_;
  }
  glm::quat Rotation() const {
    if (placementDirty_) UpdatePlacement();
    return rotation_;
  }
  // Changes whenever the world placement may have changed (never 0).
  std::uint32_t PlacementVersion() const { return placementVersion_; }
  // Told when the world placement of this object may have changed (one at a time:
  // the physics world for objects with colliders); null for none.
  void SetPlacementWatcher(PlacementWatcher* watcher) { watcher_ = watcher; }
  PlacementWatcher* GetPlacementWatcher() const { return watcher_; }
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  // Copies another object's world position and rotation.
  void PlaceAt(const GameObject& placement);
  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;

  const ComponentList& Components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  Component* GetComponent(const ClassInfo& cls) const;
  template <class T>
  T& AddComponent();
  Component& AddComponent(const ClassInfo& cls);

  World& world() const { return *world_; }
  std::uint32_t Slot() const { return slot_; }
  std::uint32_t Generation() const { return generation_; }
  // The scene file entry it was built from (an instance's root: the instance entry;
  // a copy: its original's); empty for one made by code.
  SourcePlace Source() const;

 private:
  friend class World;
  // Named and tagged as it is made, rather than tagged "Untagged" and then again.
  GameObject(World& world, std::string objectName, std::string_view objectTag)
      : name(std::move(objectName)), tag(*this, objectTag), world_(&world) {}

  // Marks this object's world placement and its subtree's stale. A stale object's
  // descendants are all stale, so the walk stops at one that already is.
  void PlacementChangedInSubtree();
  void UpdatePlacement() const;

  World* world_;
  GameObject* parent_ = nullptr;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 position_{0.0f};
  mutable glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool placementDirty_ = true;
  std::uint32_t placementVersion_ = 1;
  PlacementWatcher* watcher_ = nullptr;
  ObjectList children_;
  ComponentList components_;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool template_ = false;
  bool pendingDestroy_ = false;
  HeldSource source_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (GameObject* child : children_) {
    if (!includeInactive && !child->activeSelf_) continue;
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
T& GameObject::AddComponent() {
  return static_cast<T&>(AddComponent(ClassInfo::Of<T>()));
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

template <class T>
T& Component::ReqComponent(const ObjectRef& field) const {
  GameObject& object = Req(field);
  if (auto* c = object.GetComponent<T>()) return *c;
  FailField(&field, "object " + object.Path() + " has no " + ClassInfo::Of<T>().name + " component");
}

template <class T>
T& Component::ReqComponent(const std::vector<ObjectRef>& list, std::size_t index) const {
  GameObject& object = Req(list, index);
  if (auto* c = object.GetComponent<T>()) return *c;
  FailField(&list, "entry " + std::to_string(index) + ": object " + object.Path() + " has no " +
                       ClassInfo::Of<T>().name + " component");
}

}  // namespace cb
