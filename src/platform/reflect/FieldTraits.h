/*
 * Gives each field type one set of operations: name the type, parse a scene value, assign the
 * result, copy for a clone and format for display. A value passes through in two stages: Parse
 * checks it and gives a FieldValue without pointers, then Assign writes that into the member, with
 * a LinkTable to find objects. So Assign must read the very alternative that Parse of the same
 * type stored. Copy takes a CloneMap so that references can be remapped. FieldOpsImpl puts the
 * static traits behind the virtual FieldOps interface, and FieldOpsFor hands out the instance for
 * a type.
 */
#pragma once
// The field types a component may declare, and how each is read from a scene
// file, built, cloned and shown.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/Wiring.h"
#include "platform/runtime/Handle.h"
#include "platform/scene/AssetNames.h"
#include "platform/scene/Material.h"
#include "platform/scene/SceneValue.h"

namespace cb {

// Left undefined, so using a field type with no specialisation fails to compile. A new one has to
// supply TypeName, Parse, Assign, Copy and Format, because FieldOpsImpl calls all five.
template <class T>
struct FieldTraits;  // specialised per field type below

namespace field_detail {
std::int64_t ParseInteger(const SceneValue& v, FieldParseContext& ctx, std::int64_t lo, std::int64_t hi);
double ParseNumber(const SceneValue& v, FieldParseContext& ctx);
bool ParseBool(const SceneValue& v, FieldParseContext& ctx);
std::string ParseString(const SceneValue& v, FieldParseContext& ctx);
FieldValue ParseNumbers(const SceneValue& v, FieldParseContext& ctx, int count);
// ParseNumbers for `out.size()` numbers, into `out`.
void ParseNumbersInto(const SceneValue& v, FieldParseContext& ctx, std::span<double> out);
FieldValue ParseWiring(const SceneValue& v, FieldParseContext& ctx);
void AssignWiring(Wiring& w, const FieldValue& value, const LinkTable& links);
std::string FormatNumber(double value);
std::string DescribeObject(const GameObject* object);
Component* FindComponentOf(GameObject* object, const ClassInfo& cls);
GameObject* ObjectOf(Component* component);
glm::quat QuatFromEulerDegrees(const FieldValue& xyz);
glm::quat QuatFromEulerDegrees(const glm::vec3& degrees);
glm::vec3 EulerDegreesOf(const glm::quat& q);
}  // namespace field_detail

template <>
struct FieldTraits<int> {
  static std::string TypeName() { return "integer"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) {
    return field_detail::ParseInteger(v, ctx, INT32_MIN, INT32_MAX);
  }
  // Parse has kept the number within int's range, so narrowing the stored 64-bit value loses
  // nothing.
  static void Assign(int& m, const FieldValue& v, const LinkTable&) { m = static_cast<int>(v.As<std::int64_t>()); }
  static void Copy(int& d, const int& s, const CloneMap&) { d = s; }
  static std::string Format(const int& m) { return std::to_string(m); }
};

template <>
struct FieldTraits<float> {
  static std::string TypeName() { return "number"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) { return field_detail::ParseNumber(v, ctx); }
  static void Assign(float& m, const FieldValue& v, const LinkTable&) { m = static_cast<float>(v.As<double>()); }
  static void Copy(float& d, const float& s, const CloneMap&) { d = s; }
  static std::string Format(const float& m) { return field_detail::FormatNumber(m); }
};

template <>
struct FieldTraits<bool> {
  static std::string TypeName() { return "true or false"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) { return field_detail::ParseBool(v, ctx); }
  static void Assign(bool& m, const FieldValue& v, const LinkTable&) { m = v.As<bool>(); }
  static void Copy(bool& d, const bool& s, const CloneMap&) { d = s; }
  static std::string Format(const bool& m) { return m ? "true" : "false"; }
};

// A null in the scene file arrives as empty text, so the member cannot tell the two apart.
template <>
struct FieldTraits<std::string> {
  static std::string TypeName() { return "text"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) { return field_detail::ParseString(v, ctx); }
  static void Assign(std::string& m, const FieldValue& v, const LinkTable&) { m = v.As<std::string>(); }
  static void Copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
  static std::string Format(const std::string& m) { return m; }
};

// Shared by the glm vectors. N must match the number of components of V, as Assign and Format
// index m from 0 to N - 1. Parse has already made sure that the list holds exactly N doubles. A
// vec3 of 1, 0.5 and 2 is shown as [1, 0.5, 2].
template <int N, class V>
struct VectorFieldTraits {
  static std::string TypeName() { return "a list of " + std::to_string(N) + " numbers"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) { return field_detail::ParseNumbers(v, ctx, N); }
  static void Assign(V& m, const FieldValue& v, const LinkTable&) {
    const auto& list = v.As<FieldValue::List>();
    for (int i = 0; i < N; ++i) m[i] = static_cast<float>(list[i].As<double>());
  }
  static void Copy(V& d, const V& s, const CloneMap&) { d = s; }
  static std::string Format(const V& m) {
    std::string out = "[";
    for (int i = 0; i < N; ++i) out += (i ? ", " : "") + field_detail::FormatNumber(m[i]);
    return out + "]";
  }
};
template <>
struct FieldTraits<glm::vec2> : VectorFieldTraits<2, glm::vec2> {};
template <>
struct FieldTraits<glm::vec3> : VectorFieldTraits<3, glm::vec3> {};
template <>
struct FieldTraits<glm::vec4> : VectorFieldTraits<4, glm::vec4> {};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<glm::quat> {
  static std::string TypeName() { return "Euler angles in degrees [x, y, z]"; }
  // The three angles are kept as written; the conversion to a quaternion waits for Assign.
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) { return field_detail::ParseNumbers(v, ctx, 3); }
  static void Assign(glm::quat& m, const FieldValue& v, const LinkTable&) { m = field_detail::QuatFromEulerDegrees(v); }
  static void Copy(glm::quat& d, const glm::quat& s, const CloneMap&) { d = s; }
  static std::string Format(const glm::quat& m) {
    return FieldTraits<glm::vec3>::Format(field_detail::EulerDegreesOf(m));
  }
};

// Parse keeps a position in the object table, and Assign looks the object up. A copy asks the
// CloneMap for its target instead of taking over the source's.
template <>
struct FieldTraits<ObjectRef> {
  static std::string TypeName() { return "an object path"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) { return ctx.ResolveObject(v); }
  static void Assign(ObjectRef& m, const FieldValue& v, const LinkTable& links) {
    m = ObjectRef(links.Object(v.As<ObjectLink>()));
  }
  static void Copy(ObjectRef& d, const ObjectRef& s, const CloneMap& map) { d = ObjectRef(map.Map(s.Get())); }
  static std::string Format(const ObjectRef& m) { return field_detail::DescribeObject(m.Get()); }
};

// Refers to a component, but the scene file names its object: the link is the object's, and Assign
// looks up the T on it.
template <class T>
struct FieldTraits<Ref<T>> {
  static std::string TypeName() { return "the path of an object with a " + ClassInfo::Of<T>().name; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) {
    ObjectLink link = ctx.ResolveObject(v);
    // A null link is let through as an empty reference; the component is demanded only where an
    // object is named.
    if (!link.IsNull() && !ctx.ObjectHasComponent(link, ClassInfo::Of<T>()))
      ctx.Fail(v, "object '" + v.scalar + "' has no " + ClassInfo::Of<T>().name + " component");
    return link;
  }
  static void Assign(Ref<T>& m, const FieldValue& v, const LinkTable& links) {
    // The cast relies on the lookup being for T's own class. A null object or component gives a
    // null reference.
    m = Ref<T>(static_cast<T*>(field_detail::FindComponentOf(links.Object(v.As<ObjectLink>()), ClassInfo::Of<T>())));
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap& map) {
    d = Ref<T>(static_cast<T*>(map.Map(static_cast<Component*>(s.Get()))));
  }
  static std::string Format(const Ref<T>& m) {
    return field_detail::DescribeObject(field_detail::ObjectOf(static_cast<Component*>(m.Get())));
  }
};

// Carried as an index, with -1 for no material. Assign takes a negative index as none and does not
// pass it to the LinkTable. Cloning copies the reference unchanged, without the CloneMap.
template <>
struct FieldTraits<MaterialRef> {
  static std::string TypeName() { return "a material name"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) {
    if (v.IsNull()) return std::int64_t{-1};
    return std::int64_t{ctx.MaterialIndex(v)};
  }
  static void Assign(MaterialRef& m, const FieldValue& v, const LinkTable& links) {
    auto index = v.As<std::int64_t>();
    m = index < 0 ? MaterialRef() : links.Material(static_cast<int>(index));
  }
  static void Copy(MaterialRef& d, const MaterialRef& s, const CloneMap&) { d = s; }
  static std::string Format(const MaterialRef& m) { return m ? m->name : "null"; }
};

// Carried and stored by name: CheckAsset sees the name at parse time, and Assign stores it with no
// further lookup. Null skips the check and gives an empty name. K selects both the kind to check
// and the wording of TypeName, so it must be the kind that belongs to A.
template <class A, AssetKind K>
struct AssetFieldTraits {
  static std::string TypeName() { return K == AssetKind::Clip ? "a clip name" : "an avatar name"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) {
    if (v.IsNull()) return std::string();
    ctx.CheckAsset(v, K);
    return v.scalar;
  }
  static void Assign(A& m, const FieldValue& v, const LinkTable&) { m.name = v.As<std::string>(); }
  static void Copy(A& d, const A& s, const CloneMap&) { d = s; }
  static std::string Format(const A& m) { return m.IsNull() ? "null" : m.name; }
};
template <>
struct FieldTraits<AudioClip> : AssetFieldTraits<AudioClip, AssetKind::Clip> {};
template <>
struct FieldTraits<Avatar> : AssetFieldTraits<Avatar, AssetKind::Avatar> {};

template <>
struct FieldTraits<Wiring> {
  static std::string TypeName() { return "a call {target: PATH, call: Class.Method, arg: VALUE}"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) { return field_detail::ParseWiring(v, ctx); }
  static void Assign(Wiring& m, const FieldValue& v, const LinkTable& links) {
    field_detail::AssignWiring(m, v, links);
  }
  static void Copy(Wiring& d, const Wiring& s, const CloneMap& map) {
    // Everything is copied first, then the target alone is remapped: class, method and argument do
    // not depend on which object is called.
    d = s;
    d.target = ObjectRef(map.Map(s.target.Get()));
  }
  static std::string Format(const Wiring& m) {
    return field_detail::DescribeObject(m.target.Get()) + " " + m.Describe();
  }
};

// Handles each entry with E's own traits, so references inside lists are resolved and remapped as
// single ones are, and lists can nest. std::vector<bool> does not fit: its m[i] is a proxy, which
// cannot bind to the bool& that Assign takes.
template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr bool kList = true;
  static std::string TypeName() { return "a list of " + FieldTraits<E>::TypeName(); }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx) {
    FieldValue::List out;
    // Null is accepted as a list with no entries.
    if (v.IsNull()) return out;
    if (!v.IsList()) ctx.Fail(v, "expected " + TypeName());
    out.reserve(v.items.size());
    for (const auto& item : v.items) out.push_back(FieldTraits<E>::Parse(item, ctx));
    return out;
  }
  static void Assign(std::vector<E>& m, const FieldValue& v, const LinkTable& links) {
    const auto& list = v.As<FieldValue::List>();
    // Fresh entries made in place, not copies of one made first.
    m.clear();
    m.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) FieldTraits<E>::Assign(m[i], list[i], links);
  }
  static void Copy(std::vector<E>& d, const std::vector<E>& s, const CloneMap& map) {
    // Entries are made fresh and then filled through Copy; assigning the whole vector would leave
    // references pointing at the source's objects.
    d.assign(s.size(), E{});
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<E>::Copy(d[i], s[i], map);
  }
  static std::string Format(const std::vector<E>& m) {
    std::string out = "[";
    for (std::size_t i = 0; i < m.size(); ++i) out += (i ? ", " : "") + FieldTraits<E>::Format(m[i]);
    return out + "]";
  }
};

// The void pointers must point at an M. Nothing here checks that, so the operations have to be
// fetched for the member's exact type.
template <class M>
class FieldOpsImpl final : public FieldOps {
 public:
  std::string TypeName() const override { return FieldTraits<M>::TypeName(); }
  FieldValue Parse(const SceneValue& value, FieldParseContext& ctx) const override {
    return FieldTraits<M>::Parse(value, ctx);
  }
  void Assign(void* member, const FieldValue& value, const LinkTable& links) const override {
    FieldTraits<M>::Assign(*static_cast<M*>(member), value, links);
  }
  void Copy(void* dst, const void* src, const CloneMap& map) const override {
    FieldTraits<M>::Copy(*static_cast<M*>(dst), *static_cast<const M*>(src), map);
  }
  std::string Format(const void* member) const override {
    return FieldTraits<M>::Format(*static_cast<const M*>(member));
  }
  bool IsList() const override {
    // The requires test lets traits without kList answer false without declaring anything.
    if constexpr (requires { FieldTraits<M>::kList; }) return FieldTraits<M>::kList;
    return false;
  }
};

// One object per type, made on first use and kept until the program ends, so the reference can be
// stored. It has no state and can serve every member of type M.
template <class M>
const FieldOps& FieldOpsFor() {
  static const FieldOpsImpl<M> ops;
  return ops;
}

}  // namespace cb
