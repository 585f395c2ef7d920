#pragma once
// Class descriptions of behaviour components: each class declares its scene fields
// (name and type; the default is what its constructor sets) and its named methods
// once, and the scene loader, the cloner, the button wiring, animation events,
// ScheduleCall and the console all work from that declaration.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/reflect/FieldValue.h"
#include "platform/scene/SceneValue.h"

namespace cb {

class Component;
class GameObject;
class ClassInfo;
class Sequence;
class MaterialRef;

using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };
std::string_view ArgKindName(ArgKind kind);
ArgKind ArgKindOf(const MethodArg& arg);
std::string FormatArg(const MethodArg& arg);

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const MethodArg&)> invoke;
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

struct FieldInfo {
  std::string name;
  const FieldOps* ops = nullptr;
  std::function<void*(Component&)> access;
  const void* Address(const Component& c) const { return access(const_cast<Component&>(c)); }
};

class ClassInfo {
 public:
  std::string name;
  const ClassInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;    // inherited ones first
  std::vector<MethodInfo> methods;  // inherited ones first

  const FieldInfo* FindField(std::string_view fieldName) const;
  // A name may stand for several methods that differ in their argument kind
  // (`OnHit()` and `OnHit(int)`). Without a kind: the one without argument if there
  // is one, else the first declared.
  const MethodInfo* FindMethod(std::string_view methodName) const;
  const MethodInfo* FindMethod(std::string_view methodName, ArgKind arg) const;
  // The method that a call with this argument text (none: no argument) reaches:
  // an integer, a number, true/false or any text, in that order of preference.
  const MethodInfo* FindMethodFor(std::string_view methodName, const std::string* argText) const;
  bool IsA(const ClassInfo& other) const;

  template <class T>
  static const ClassInfo& Of();
};

template <class T>
struct FieldTraits;  // specialised per field type in FieldTraits.h

template <class M>
const FieldOps& FieldOpsFor();

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class M, class C>
  ClassBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back(FieldInfo{std::move(name), &FieldOpsFor<M>(),
                                     [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); }});
    return *this;
  }

  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)()) {
    return Add(std::move(name), ArgKind::None,
               [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)(int)) {
    return Add(std::move(name), ArgKind::Int,
               [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
  }
  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)(float)) {
    return Add(std::move(name), ArgKind::Float,
               [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
  }
  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)(bool)) {
    return Add(std::move(name), ArgKind::Bool,
               [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<bool>(a)); });
  }
  template <class C>
  ClassBuilder& Method(std::string name, void (C::*fn)(std::string_view)) {
    return Add(std::move(name), ArgKind::String,
               [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<std::string>(a)); });
  }
  // A timed sequence by name: calling it starts the sequence on its component.
  template <class C>
  ClassBuilder& Method(std::string name, Sequence (C::*fn)());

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
  ClassBuilder& Add(std::string name, ArgKind kind, std::function<void(Component&, const MethodArg&)> f) {
    info_.methods.push_back(MethodInfo{std::move(name), kind, std::move(f)});
    return *this;
  }
  ClassInfo& info_;
};

template <class T>
const ClassInfo& ClassInfo::Of() {
  static const ClassInfo info = [] {
    ClassInfo c;
    c.name = std::string(T::kClassName);
    if constexpr (!std::is_abstract_v<T>) c.create = [] { return std::unique_ptr<Component>(new T()); };
    ClassBuilder<T> builder(c);
    if constexpr (requires(ClassBuilder<T>& b) { T::Describe(b); }) T::Describe(builder);
    return c;
  }();
  return info;
}

// Every component class the scene files may name. Filled once at start-up, before
// any world runs, and only read after that.
class ClassRegistry {
 public:
  static ClassRegistry& Global();
  template <class T>
  void Add() { AddInfo(ClassInfo::Of<T>()); }
  void AddInfo(const ClassInfo& info);
  const ClassInfo* Find(std::string_view name) const;
  const std::vector<const ClassInfo*>& All() const { return classes_; }

 private:
  std::vector<const ClassInfo*> classes_;
};

}  // namespace cb

// In a component class body: names the class and declares its description hook.
#define CB_COMPONENT(T)                                   \
 public:                                                  \
  static constexpr std::string_view kClassName = #T;      \
  const ::cb::ClassInfo& Class() const override;          \
                                                          \
 private:

// In the class's .cpp file, beside the includes its fields need.
#define CB_DEFINE_COMPONENT(T) \
  const ::cb::ClassInfo& T::Class() const { return ::cb::ClassInfo::Of<T>(); }
