/*
 * Turns values read from a scene file into checked FieldValues, and later into class members. The
 * Parse functions run first: they report bad input through the FieldParseContext and depend on its
 * Fail not returning, because no value follows the call. References leave them as object links and
 * names, not pointers. AssignWiring runs afterwards, when a LinkTable can turn the links into
 * objects. The remaining helpers format numbers, describe objects and convert rotations for the
 * field traits.
 */
#include "platform/reflect/FieldTraits.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/runtime/GameObject.h"

namespace cb::field_detail {

namespace {
std::string Shown(const SceneValue& v) {
  switch (v.kind) {
    case SceneValue::Kind::Null: return "nothing";
    case SceneValue::Kind::List: return "a list";
    case SceneValue::Kind::Map: return "a map";
    default: return "'" + v.scalar + "'";
  }
}
}  // namespace

// Accepts a scalar only if its whole text is one decimal integer from lo to hi, both included. So
// 12 passes, while 12x, 1.5 and empty text are reported as no integer, as is a number too big for
// 64 bits. The range message is for numbers that fit 64 bits but lie outside lo to hi.
std::int64_t ParseInteger(const SceneValue& v, FieldParseContext& ctx, std::int64_t lo, std::int64_t hi) {
  std::int64_t value = 0;
  if (v.IsScalar()) {
    const char* first = v.scalar.data();
    const char* last = first + v.scalar.size();
    // from_chars takes a minus sign but no plus, so +5 must lose its sign first.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last && first != last) {
      if (value < lo || value > hi) ctx.Fail(v, fmt::format("{} is outside {} to {}", v.scalar, lo, hi));
      return value;
    }
  }
  ctx.Fail(v, "expected an integer, found " + Shown(v));
}

double ParseNumber(const SceneValue& v, FieldParseContext& ctx) {
  if (v.IsScalar()) {
    double value = 0;
    const char* first = v.scalar.data();
    const char* last = first + v.scalar.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // from_chars also reads inf and nan, which the isfinite test turns away.
    if (ec == std::errc() && end == last && first != last && std::isfinite(value)) return value;
  }
  ctx.Fail(v, "expected a number, found " + Shown(v));
}

bool ParseBool(const SceneValue& v, FieldParseContext& ctx) {
  if (v.IsScalar() && v.scalar == "true") return true;
  if (v.IsScalar() && v.scalar == "false") return false;
  ctx.Fail(v, "expected true or false, found " + Shown(v));
}

std::string ParseString(const SceneValue& v, FieldParseContext& ctx) {
  if (v.IsNull()) return {};
  if (!v.IsScalar()) ctx.Fail(v, "expected text, found " + Shown(v));
  return v.scalar;
}

FieldValue ParseNumbers(const SceneValue& v, FieldParseContext& ctx, int count) {
  std::array<double, 4> numbers{};
  // Callers must keep to this range: first() beyond the array is undefined, and builds with NDEBUG
  // drop the assert.
  assert(count >= 0 && count <= static_cast<int>(numbers.size()) && "vectors have at most 4 numbers");
  const std::span<double> read = std::span(numbers).first(static_cast<std::size_t>(count));
  ParseNumbersInto(v, ctx, read);
  return FieldValue::List(read.begin(), read.end());
}

void ParseNumbersInto(const SceneValue& v, FieldParseContext& ctx, std::span<double> out) {
  if (!v.IsList() || v.items.size() != out.size())
    ctx.Fail(v, fmt::format("expected a list of {} numbers, found {}", out.size(),
                            v.IsList() ? fmt::format("{} items", v.items.size()) : Shown(v)));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ParseNumber(v.items[i], ctx);
}

// Gives a list of four parts in fixed order: target link, class name, method name, argument.
// AssignWiring reads them by position, so the two must change together. The class and method found
// here serve the checks; only their names are kept.
FieldValue ParseWiring(const SceneValue& v, FieldParseContext& ctx) {
  if (!v.IsMap()) ctx.Fail(v, "expected a call {target: PATH, call: Class.Method, arg: VALUE}");
  for (const auto& [key, value] : v.entries)
    if (key != "target" && key != "call" && key != "arg")
      ctx.Fail(value, fmt::format("unknown key '{}' in a call (expected target, call, arg)", key));
  const SceneValue* target = v.Find("target");
  const SceneValue* call = v.Find("call");
  if (!target || !call) ctx.Fail(v, "a call needs a 'target' and a 'call'");
  if (!call->IsScalar()) ctx.Fail(*call, "'call' is Class.Method");
  // Splits at the first dot: Door.Open gives Door and Open.
  const std::size_t dot = call->scalar.find('.');
  if (dot == std::string::npos) ctx.Fail(*call, fmt::format("'{}' is not Class.Method", call->scalar));
  std::string className = call->scalar.substr(0, dot);
  std::string methodName = call->scalar.substr(dot + 1);
  const ClassInfo* cls = ctx.FindClass(className);
  if (!cls) ctx.Fail(*call, fmt::format("unknown component class '{}'", className));
  const SceneValue* arg = v.Find("arg");
  const bool hasArg = arg && !arg->IsNull();
  const MethodInfo* method = cls->FindMethodFor(methodName, hasArg && arg->IsScalar() ? &arg->scalar : nullptr);
  if (!method) method = cls->FindMethod(methodName);  // the argument's kind is reported below
  if (!method) {
    std::string known;
    for (const auto& m : cls->methods) known += (known.empty() ? "" : ", ") + m.name;
    ctx.Fail(*call, fmt::format("class {} has no method '{}' (methods: {})", className, methodName,
                                known.empty() ? "none" : known));
  }
  const ObjectLink link = ctx.ResolveObject(*target);
  if (link.IsNull()) ctx.Fail(*target, "a call needs a target object");
  if (!ctx.ObjectHasComponent(link, *cls))
    ctx.Fail(*target, fmt::format("object '{}' has no {} component", target->scalar, className));
  FieldValue argValue;
  switch (method->arg) {
    case ArgKind::None:
      // An arg written as null counts as left out.
      if (arg && !arg->IsNull()) ctx.Fail(*arg, fmt::format("{} takes no argument", call->scalar));
      break;
    case ArgKind::Int:
      if (!arg) ctx.Fail(v, fmt::format("{} takes an integer 'arg'", call->scalar));
      argValue = ParseInteger(*arg, ctx, INT32_MIN, INT32_MAX);
      break;
    case ArgKind::Float:
      if (!arg) ctx.Fail(v, fmt::format("{} takes a number 'arg'", call->scalar));
      argValue = ParseNumber(*arg, ctx);
      break;
    case ArgKind::Bool:
      if (!arg) ctx.Fail(v, fmt::format("{} takes a true or false 'arg'", call->scalar));
      argValue = ParseBool(*arg, ctx);
      break;
    case ArgKind::String:
      if (!arg || !arg->IsScalar()) ctx.Fail(arg ? *arg : v, fmt::format("{} takes a text 'arg'", call->scalar));
      argValue = arg->scalar;
      break;
  }
  FieldValue::List out;  // moved in, not copied as an initializer list would
  out.reserve(4);
  out.emplace_back(link);
  out.emplace_back(std::move(className));
  out.emplace_back(std::move(methodName));
  out.emplace_back(std::move(argValue));
  return out;
}

// Expects the list made by ParseWiring; As throws std::bad_variant_access on a part of another
// type.
void AssignWiring(Wiring& w, const FieldValue& value, const LinkTable& links) {
  const auto& parts = value.As<FieldValue::List>();
  w.target = ObjectRef(links.Object(parts[0].As<ObjectLink>()));
  w.cls = ClassRegistry::Global().Find(parts[1].As<std::string>());
  const FieldValue& arg = parts[3];
  if (std::holds_alternative<std::int64_t>(arg.v)) w.arg = static_cast<int>(arg.As<std::int64_t>());
  else if (std::holds_alternative<double>(arg.v)) w.arg = static_cast<float>(arg.As<double>());
  else if (std::holds_alternative<bool>(arg.v)) w.arg = arg.As<bool>();
  else if (std::holds_alternative<std::string>(arg.v)) w.arg = arg.As<std::string>();
  else w.arg = std::monostate{};
  // The argument must be stored first, because its kind helps pick the method. Without a class the
  // method stays null, and Wiring::Invoke then reports a fault instead of calling.
  w.method = w.cls ? w.cls->FindMethod(parts[2].As<std::string>(), ArgKindOf(w.arg)) : nullptr;
}

// Whole numbers below 1e15 in size print without a fraction, so 3.0 gives 3. Others are narrowed
// to float first, which gives the short text of a float member: 0.1f widened to double is about
// 0.10000000149, yet prints as 0.1.
std::string FormatNumber(double value) {
  if (value == static_cast<double>(static_cast<long long>(value)) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  return fmt::format("{}", static_cast<float>(value));
}

std::string DescribeObject(const GameObject* object) { return object ? object->Path() : "null"; }

Component* FindComponentOf(GameObject* object, const ClassInfo& cls) {
  return object ? object->GetComponent(cls) : nullptr;
}

GameObject* ObjectOf(Component* component) { return component ? &component->gameObject() : nullptr; }

glm::quat QuatFromEulerDegrees(const FieldValue& xyz) {
  const auto& list = xyz.As<FieldValue::List>();
  return QuatFromEulerDegrees(glm::vec3(list[0].As<double>(), list[1].As<double>(), list[2].As<double>()));
}

glm::quat QuatFromEulerDegrees(const glm::vec3& degrees) { return glm::quat(glm::radians(degrees)); }

// The angles need not be those first written, since several triples describe one rotation: 120
// degrees about y can come back as 180, 60, 180, up to sign and rounding.
glm::vec3 EulerDegreesOf(const glm::quat& q) { return glm::degrees(glm::eulerAngles(q)); }

}  // namespace cb::field_detail
