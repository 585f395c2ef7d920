#pragma once
// Weak handles: a slot plus a generation, checked against the world that made them.
// A handle reads empty once its object is destroyed, its scene is gone, or it is
// read from another world; it never dangles.
#include <cstdint>

namespace cb {

class GameObject;
class Component;

struct HandleBits {
  std::uint32_t world = 0;  // 0: the empty handle
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  friend bool operator==(const HandleBits&, const HandleBits&) = default;
};

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const GameObject* object);  // NOLINT: a reference to an object converts implicitly
  GameObject* Get() const;
  GameObject* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return bits_.world == 0; }
  void Reset() { bits_ = {}; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.bits_ == b.bits_; }
  const HandleBits& Bits() const { return bits_; }

 private:
  HandleBits bits_;
};

class ComponentRef {
 public:
  ComponentRef() = default;
  ComponentRef(const Component* component);  // NOLINT
  Component* Get() const;
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return bits_.world == 0; }
  void Reset() { bits_ = {}; }
  friend bool operator==(const ComponentRef& a, const ComponentRef& b) { return a.bits_ == b.bits_; }

 private:
  HandleBits bits_;
};

// A weak reference to a component of class T (or a subclass).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const T* component) : ref_(component) {}  // NOLINT
  T* Get() const { return static_cast<T*>(ref_.Get()); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return ref_.IsNull(); }
  void Reset() { ref_.Reset(); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.ref_ == b.ref_; }
  const ComponentRef& Untyped() const { return ref_; }

 private:
  ComponentRef ref_;
};

}  // namespace cb
