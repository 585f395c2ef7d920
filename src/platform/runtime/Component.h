#pragma once
// The base of every behaviour component. The world calls its hooks in the order of
// the frame function (see World.h); scene files set its declared fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/BlockPool.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/Sequence.h"
#include "platform/scene/SourcePlace.h"

namespace cb {

class Collider;
struct Collision;
class World;

// A source place as a world's objects and components hold it: the world keeps the
// file's name, once for each file, so that making and freeing an entry pays no
// count of shared ownership.
struct HeldSource {
  const std::string* file = nullptr;  // null: not read from a file
  SourceMark mark;
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;
  CB_POOLED_ALLOCATION

  virtual const ClassInfo& Class() const = 0;

  // Engine hooks. They run only while the component is enabled and its object is
  // active in the hierarchy, except OnCreated, which runs once when the object is
  // first active.
  virtual void OnCreated() {}
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnVolumeEnter(Collider& /*other*/) {}
  virtual void OnVolumeStay(Collider& /*other*/) {}
  virtual void OnVolumeExit(Collider& /*other*/) {}
  virtual void OnContact(const Collision& /*collision*/) {}
  virtual void OnPointerDrag() {}

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  GameObject& gameObject() const { return *object_; }
  World& world() const { return *world_; }
  template <class T>
  T* GetComponent() const;

  // Calls the named method of this component after `seconds` of scaled time.
  void ScheduleCall(std::string_view method, double seconds);
  // The same for a method of the class's description, by its member pointer: the
  // call goes by the name it is registered under. An unregistered method is a bug.
  template <class C>
  void ScheduleCall(void (C::*method)(), double seconds) {
    static_assert(std::is_base_of_v<Component, C>);
    ScheduleRegistered(EraseMethod(method), seconds);
  }
  void CancelScheduledCalls();
  void StartSequence(Sequence sequence);
  void StopAllSequences();

  // Scene-data references a handler needs: an empty one aborts the handler with a
  // diagnostic naming this component and the field.
  template <class H>
  auto& Req(const H& handle) const {
    auto* target = handle.Get();
    if (!target) FailField(&handle, "reference is empty");
    return *target;
  }
  template <class H>
  auto& Req(const std::vector<H>& list, std::size_t index) const {
    if (index >= list.size()) FailIndex(&list, index, list.size());
    auto* target = list[index].Get();
    if (!target) FailField(&list, "entry " + std::to_string(index) + " is empty");
    return *target;
  }
  // An entry of a per-level array or other list that must be long enough.
  template <class E>
  const E& At(const std::vector<E>& list, std::size_t index) const {
    if (index >= list.size()) FailIndex(&list, index, list.size());
    return list[index];
  }
  template <class E>
  E& At(std::vector<E>& list, std::size_t index) const {
    if (index >= list.size()) FailIndex(&list, index, list.size());
    return list[index];
  }
  // The component of class T on the object a reference field points to.
  template <class T>
  T& ReqComponent(const ObjectRef& field) const;
  template <class T>
  T& ReqComponent(const std::vector<ObjectRef>& list, std::size_t index) const;

  [[noreturn]] void FailField(const void* field, const std::string& what) const;
  [[noreturn]] void FailIndex(const void* field, std::size_t index, std::size_t size) const;
  // The declared name of the field at this address, or "?".
  std::string FieldNameAt(const void* field) const;

  std::uint32_t Slot() const { return slot_; }
  std::uint32_t Generation() const { return generation_; }
  // The scene file entry it was built from (a copy's: its original's); empty for
  // one added by code.
  SourcePlace Source() const;

 private:
  friend class World;
  void ScheduleRegistered(AnyMethod method, double seconds);

  GameObject* object_ = nullptr;
  World* world_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  std::size_t hookIndex_ = 0;  // position in the world's hook order
  // Positions in the world's lists of the frame hooks its class overrides.
  std::size_t frameHookIndex_[3] = {0, 0, 0};
  bool enabled_ = true;
  bool created_ = false;
  bool firstFrameDone_ = false;
  bool pendingFirstFrame_ = false;
  bool inTemplate_ = false;
  HeldSource source_;
};

// A component class that names itself with CB_COMPONENT. A component reports the
// nearest class of its own chain that names itself, so whether it is such a T
// depends only on the class it reports (a T between that class and its own would
// be the one reported).
template <class T>
concept DescribedComponent = std::is_base_of_v<Component, T> && !std::is_same_v<T, Component> &&
                             std::is_same_v<decltype(&T::Class), const ClassInfo& (T::*)() const>;

namespace component_detail {
// Per class wanted and thread, the answers RTTI gave for the classes last met
// (a few, by address): the look-up a frame makes over and over pays for RTTI once.
struct CastAnswers {
  static constexpr int kBits = 6;
  static constexpr std::size_t kSize = std::size_t{1} << kBits;
  const ClassInfo* cls[kSize] = {};
  bool is[kSize] = {};
};
}  // namespace component_detail

// The component as a T, or null when it is none: what dynamic_cast answers.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (DescribedComponent<T>) {
    static thread_local component_detail::CastAnswers answers;
    const ClassInfo* cls = &c->Class();
    // Descriptions lie at aligned addresses: the top bits of a Fibonacci hash
    // spread them over the slots.
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(cls);
    const std::size_t i = key * 0x9E3779B97F4A7C15u >> (64 - answers.kBits);
    if (answers.cls[i] != cls) {
      answers.cls[i] = cls;
      answers.is[i] = dynamic_cast<T*>(c) != nullptr;
    }
    return answers.is[i] ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

}  // namespace cb
