#pragma once
// Class descriptions of behaviour components: each class declares its scene fields
// (name and type; the default is what its constructor sets) and its named methods
// once, and the scene loader, the cloner, the button wiring, animation events,
// ScheduleCall and the console all work from that declaration.
//
// A class's description is written once, in its .cpp file (Describe, beside
// CB_DEFINE_COMPONENT; see ClassBuilder.h), and built there on first use: other
// files reach it through T::StaticClass() without instantiating any of it.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/reflect/FieldValue.h"

namespace cb {

class Component;
class GameObject;
class ClassInfo;
class MaterialRef;
struct SceneValue;

// Member pointers of component classes with their types erased. Each is converted
// back to its real type only by the function stored beside it, which was made
// for that type. A member function pointer is kept as its bits (two words in the
// Itanium C++ ABI), which also tell two of them apart.
struct AnyMethod {
  std::uintptr_t bits[2] = {};
  friend bool operator==(const AnyMethod&, const AnyMethod&) = default;
};
template <class F>
AnyMethod EraseMethod(F fn) {
  static_assert(std::is_member_function_pointer_v<F> && sizeof(F) == sizeof(AnyMethod));
  return std::bit_cast<AnyMethod>(fn);
}
using AnyField = char Component::*;

using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };
std::string_view ArgKindName(ArgKind kind);
ArgKind ArgKindOf(const MethodArg& arg);
std::string FormatArg(const MethodArg& arg);

// A registered member function and the function that calls it: invoke(c, arg).
struct MethodCall {
  void (*call)(AnyMethod fn, Component& c, const MethodArg& arg) = nullptr;
  AnyMethod fn;
  void operator()(Component& c, const MethodArg& arg) const { call(fn, c, arg); }
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  MethodCall invoke;
};

enum class AssetKind { Clip, Avatar };

// What a field's parser may ask of the scene file being read.
class FieldParseContext {
 public:
  virtual ~FieldParseContext() = default;
  virtual ObjectLink ResolveObject(const SceneValue& path) = 0;
  virtual bool ObjectHasComponent(ObjectLink object, const ClassInfo& cls) const = 0;
  virtual int MaterialIndex(const SceneValue& name) = 0;
  virtual void CheckAsset(const SceneValue& name, AssetKind kind) = 0;
  virtual const ClassInfo* FindClass(std::string_view name) const = 0;
  // Throws the scene file error for this place in the file.
  [[noreturn]] void Fail(const SceneValue& at, const std::string& message) {
    Raise(at, message);
    std::abort();  // Raise always throws
  }

 protected:
  virtual void Raise(const SceneValue& at, const std::string& message) = 0;
};

// Live objects for the links of a scene being built.
class LinkTable {
 public:
  virtual ~LinkTable() = default;
  virtual GameObject* Object(ObjectLink link) const = 0;
  virtual MaterialRef Material(int index) const = 0;
};

// Originals to copies while a subtree is cloned; anything outside maps to itself.
class CloneMap {
 public:
  virtual ~CloneMap() = default;
  virtual GameObject* Map(GameObject* original) const = 0;
  virtual Component* Map(Component* original) const = 0;
};

// The type-erased operations on one field type.
class FieldOps {
 public:
  virtual ~FieldOps() = default;
  virtual std::string TypeName() const = 0;
  virtual FieldValue Parse(const SceneValue& value, FieldParseContext& ctx) const = 0;
  virtual void Assign(void* member, const FieldValue& value, const LinkTable& links) const = 0;
  virtual void Copy(void* dst, const void* src, const CloneMap& map) const = 0;
  virtual std::string Format(const void* member) const = 0;
  // A list of entries (std::vector), which `Class.field[i]` names one of.
  virtual bool IsList() const = 0;
};

// A registered data member and the function that finds it: access(c).
struct FieldAccess {
  void* (*address)(AnyField member, Component& c) = nullptr;
  AnyField member = nullptr;
  void* operator()(Component& c) const { return address(member, c); }
};

struct FieldInfo {
  std::string name;
  const FieldOps* ops = nullptr;
  FieldAccess access;
  const void* Address(const Component& c) const { return access(const_cast<Component&>(c)); }
};

// The per-frame hooks, as bits of `ClassInfo::frameHooks`.
enum FrameHook : std::uint8_t {
  kHookPhysicsStep = 1,
  kHookFrame = 2,
  kHookAfterFrame = 4,
  kEveryFrameHook = 7,
};

// The hooks of physics events, as bits of `ClassInfo::physicsHooks`.
enum PhysicsHook : std::uint8_t {
  kHookVolumeEnter = 1,
  kHookVolumeStay = 2,
  kHookVolumeExit = 4,
  kHookContact = 8,
  kEveryPhysicsHook = 15,
};

class ClassInfo {
 public:
  std::string name;
  // The per-frame hooks the class overrides: the world visits a component only for
  // these. A description built without DescribeClass is visited for every one.
  std::uint8_t frameHooks = kEveryFrameHook;
  // The same for the hooks of volumes and contacts: a physics event is delivered
  // only to the components whose class overrides its hook.
  std::uint8_t physicsHooks = kEveryPhysicsHook;
  // Per frame hook (physics step, frame, after frame), a call of the class's own
  // override that needs no look-up in the object: a frame pass then reads nothing
  // of a component whose hook has nothing to do. Null: a virtual call.
  void (*frameHookCalls[3])(Component&) = {nullptr, nullptr, nullptr};
  const ClassInfo* base = nullptr;
  std::unique_ptr<Component> (*create)() = nullptr;  // null for an abstract class
  std::vector<FieldInfo> fields;                     // inherited ones first
  std::vector<MethodInfo> methods;                   // inherited ones first

  const FieldInfo* FindField(std::string_view fieldName) const;
  // A name may stand for several methods that differ in their argument kind
  // (`OnHit()` and `OnHit(int)`). Without a kind: the one without argument if there
  // is one, else the first declared.
  const MethodInfo* FindMethod(std::string_view methodName) const;
  const MethodInfo* FindMethod(std::string_view methodName, ArgKind arg) const;
  // The method that a call with this argument text (none: no argument) reaches:
  // an integer, a number, true/false or any text, in that order of preference.
  const MethodInfo* FindMethodFor(std::string_view methodName, const std::string* argText) const;
  // The entry registered for this member function (the class's own first), or null.
  const MethodInfo* FindMethod(AnyMethod fn) const;
  bool IsA(const ClassInfo& other) const;

  // The description of a component class, built by its .cpp file.
  template <class T>
  static const ClassInfo& Of() {
    return T::StaticClass();
  }
};

template <class T>
class ClassBuilder;  // ClassBuilder.h

// Every component class the scene files may name. Filled once at start-up, before
// any world runs, and only read after that.
class ClassRegistry {
 public:
  static ClassRegistry& Global();
  template <class T>
  void Add() {
    AddInfo(ClassInfo::Of<T>());
  }
  void AddInfo(const ClassInfo& info);
  const ClassInfo* Find(std::string_view name) const;
  const std::vector<const ClassInfo*>& All() const { return classes_; }

 private:
  std::vector<const ClassInfo*> classes_;
};

}  // namespace cb

// In a component class body: names the class and declares where its description
// is found. The class declares `static void Describe(ClassBuilder<T>& b);` when it
// has fields or methods, and its .cpp file defines that beside CB_DEFINE_COMPONENT.
#define CB_COMPONENT(T)                              \
 public:                                             \
  static constexpr std::string_view kClassName = #T; \
  static const ::cb::ClassInfo& StaticClass();       \
  const ::cb::ClassInfo& Class() const override;     \
                                                     \
 private:
