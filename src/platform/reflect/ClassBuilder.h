#pragma once
// Writing a class description. Only the .cpp file of a component class includes
// this: there the class defines its Describe and CB_DEFINE_COMPONENT builds the
// description from it, once, e.g.
//
//   CB_DEFINE_COMPONENT(Coin)
//
//   void Coin::Describe(ClassBuilder<Coin>& b) {
//     b.Field("coin_img", &Coin::coin_img);
//     b.Method("img_false", &Coin::img_false);
//   }
#include <bit>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/FieldTraits.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Sequence.h"

namespace cb {

namespace class_detail {

// One of each per class and member type, not per member: the member pointer is
// stored beside the function and handed back to it.
template <class T, class C, class M>
void* FieldAddress(AnyField member, Component& c) {
  return &(static_cast<T&>(c).*reinterpret_cast<M C::*>(member));
}

template <class T, class C>
void CallPlain(AnyMethod fn, Component& c, const MethodArg&) {
  (static_cast<T&>(c).*std::bit_cast<void (C::*)()>(fn))();
}

// A, as the method takes it; S, as MethodArg holds it.
template <class T, class C, class A, class S>
void CallWith(AnyMethod fn, Component& c, const MethodArg& arg) {
  (static_cast<T&>(c).*std::bit_cast<void (C::*)(A)>(fn))(std::get<S>(arg));
}

template <class T, class C>
void CallSequence(AnyMethod fn, Component& c, const MethodArg&) {
  c.StartSequence((static_cast<T&>(c).*std::bit_cast<Sequence (C::*)()>(fn))());
}

template <class T>
std::unique_ptr<Component> Create() {
  return std::make_unique<T>();
}

}  // namespace class_detail

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class M, class C>
  ClassBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back(FieldInfo{std::move(name),
                                     &FieldOpsFor<M>(),
                                     {&class_detail::FieldAddress<T, C, M>, reinterpret_cast<AnyField>(member)}});
    return *this;
  }

  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)()) {
    return Add(std::move(name), ArgKind::None, &class_detail::CallPlain<T, C>, fn);
  }
  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)(int)) {
    return Add(std::move(name), ArgKind::Int, &class_detail::CallWith<T, C, int, int>, fn);
  }
  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)(float)) {
    return Add(std::move(name), ArgKind::Float, &class_detail::CallWith<T, C, float, float>, fn);
  }
  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)(bool)) {
    return Add(std::move(name), ArgKind::Bool, &class_detail::CallWith<T, C, bool, bool>, fn);
  }
  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)(std::string_view)) {
    return Add(std::move(name), ArgKind::String, &class_detail::CallWith<T, C, std::string_view, std::string>, fn);
  }
  // A timed sequence by name: calling it starts the sequence on its component.
  template <class C>
  ClassBuilder& Method(std::string name, Sequence (C::*fn)()) {
    return Add(std::move(name), ArgKind::None, &class_detail::CallSequence<T, C>, fn);
  }

  // Takes over the fields and methods of a described base class.
  template <class B>
  ClassBuilder& Inherits() {
    static_assert(std::is_base_of_v<B, T>);
    const ClassInfo& b = ClassInfo::Of<B>();
    info_.base = &b;
    info_.fields.insert(info_.fields.begin(), b.fields.begin(), b.fields.end());
    info_.methods.insert(info_.methods.begin(), b.methods.begin(), b.methods.end());
    return *this;
  }

 private:
  template <class F, class C>
  ClassBuilder& Add(std::string name, ArgKind kind, void (*call)(AnyMethod, Component&, const MethodArg&), F C::*fn) {
    static_assert(std::is_base_of_v<C, T>);
    info_.methods.push_back(MethodInfo{std::move(name), kind, {call, EraseMethod(fn)}});
    return *this;
  }
  ClassInfo& info_;
};

namespace class_detail {
// The frame hooks T overrides (itself or a base between it and Component). A hook
// declared out of reach from here counts as overridden.
template <class T>
constexpr std::uint8_t FrameHooksOf() {
  std::uint8_t bits = 0;
  // Each pair of branches asks two different compile-time questions with the same
  // answer; clang-tidy takes them for clones.
  // NOLINTBEGIN(bugprone-branch-clone)
  if constexpr (!requires { &T::OnPhysicsStep; }) bits |= kHookPhysicsStep;
  else if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) bits |= kHookPhysicsStep;
  if constexpr (!requires { &T::OnFrame; }) bits |= kHookFrame;
  else if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) bits |= kHookFrame;
  if constexpr (!requires { &T::OnAfterFrame; }) bits |= kHookAfterFrame;
  else if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) bits |= kHookAfterFrame;
  // NOLINTEND(bugprone-branch-clone)
  return bits;
}

// The same for the hooks of physics events, whose signatures differ.
template <class T>
constexpr std::uint8_t PhysicsHooksOf() {
  std::uint8_t bits = 0;
  // NOLINTBEGIN(bugprone-branch-clone)
  if constexpr (!requires { &T::OnVolumeEnter; }) bits |= kHookVolumeEnter;
  else if constexpr (!std::is_same_v<decltype(&T::OnVolumeEnter), void (Component::*)(Collider&)>)
    bits |= kHookVolumeEnter;
  if constexpr (!requires { &T::OnVolumeStay; }) bits |= kHookVolumeStay;
  else if constexpr (!std::is_same_v<decltype(&T::OnVolumeStay), void (Component::*)(Collider&)>)
    bits |= kHookVolumeStay;
  if constexpr (!requires { &T::OnVolumeExit; }) bits |= kHookVolumeExit;
  else if constexpr (!std::is_same_v<decltype(&T::OnVolumeExit), void (Component::*)(Collider&)>)
    bits |= kHookVolumeExit;
  if constexpr (!requires { &T::OnContact; }) bits |= kHookContact;
  else if constexpr (!std::is_same_v<decltype(&T::OnContact), void (Component::*)(const Collision&)>)
    bits |= kHookContact;
  // NOLINTEND(bugprone-branch-clone)
  return bits;
}

template <class T>
void CallPhysicsStep(Component& c) {
  static_cast<T&>(c).T::OnPhysicsStep();
}
template <class T>
void CallFrame(Component& c) {
  static_cast<T&>(c).T::OnFrame();
}
template <class T>
void CallAfterFrame(Component& c) {
  static_cast<T&>(c).T::OnAfterFrame();
}
}  // namespace class_detail

template <class T>
ClassInfo DescribeClass() {
  ClassInfo c;
  c.name = std::string(T::kClassName);
  if constexpr (!std::is_abstract_v<T>) c.create = &class_detail::Create<T>;
  c.frameHooks = class_detail::FrameHooksOf<T>();
  c.physicsHooks = class_detail::PhysicsHooksOf<T>();
  if constexpr (requires(T & t) { t.T::OnPhysicsStep(); }) c.frameHookCalls[0] = &class_detail::CallPhysicsStep<T>;
  if constexpr (requires(T & t) { t.T::OnFrame(); }) c.frameHookCalls[1] = &class_detail::CallFrame<T>;
  if constexpr (requires(T & t) { t.T::OnAfterFrame(); }) c.frameHookCalls[2] = &class_detail::CallAfterFrame<T>;
  ClassBuilder<T> builder(c);
  if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
  return c;
}

}  // namespace cb

// In the class's .cpp file, beside the includes its fields need: the one place
// that builds the class's description.
#define CB_DEFINE_COMPONENT(T)                                    \
  const ::cb::ClassInfo& T::StaticClass() {                       \
    static const ::cb::ClassInfo info = ::cb::DescribeClass<T>(); \
    return info;                                                  \
  }                                                               \
  const ::cb::ClassInfo& T::Class() const { return StaticClass(); }
