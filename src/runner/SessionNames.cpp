// The language's names for objects: paths from the scene root ("/A/B") or the
// templates ("$T/B"), bare names, and @ names that follow a field of the first
// component of a class.
#include <algorithm>

#include <fmt/format.h>

#include "platform/runtime/World.h"
#include "runner/Session.h"
#include "runner/SessionReading.h"

namespace cb {

using session::Quoted;

namespace {

// Records every object and component a field's copy operation visits: the targets
// of a reference field, in order, whatever the field's type.
class ReferenceSpy final : public CloneMap {
 public:
  // Mutable because Map is const in the interface and still has to record.
  mutable std::vector<GameObject*> seen;
  // Hands the original back, so the copy refers to the same object as its source. A null is
  // recorded as well, so that it holds its place among the entries.
  GameObject* Map(GameObject* original) const override {
    seen.push_back(original);
    return original;
  }
  // A component is recorded as the object that carries it, since names resolve to objects.
  Component* Map(Component* original) const override {
    seen.push_back(original ? &original->gameObject() : nullptr);
    return original;
  }
};

}  // namespace

Component* Session::FirstComponent(const ClassInfo& cls) const {
  // The search with the flag set runs only when the one without it finds nothing, so the order of
  // the two calls decides which component an @ name follows.
  if (Component* c = world_->FindComponent(cls, false)) return c;
  return world_->FindComponent(cls, true);
}

GameObject* Session::Resolve(std::string_view name, std::string* error) const {
  std::string scratch;
  // Callers may pass no error string; the messages then go to scratch and the code below needs no
  // null checks.
  std::string& err = error ? *error : scratch;
  if (name.empty()) {
    err = "an empty object name";
    return nullptr;
  }
  if (world_->SceneName().empty() && world_->Roots().empty()) {
    err = fmt::format("no scene is loaded (looking for {})", name);
    return nullptr;
  }
  // The empty name was turned away above, so front() is valid here and in ResolvePath. Both
  // helpers write to error unchecked, which is why they get the address of err.
  if (name.front() == '/' || name.front() == '$') return ResolvePath(name, &err);
  if (name.front() == '@') return ResolveAt(name, &err);
  const std::vector<GameObject*>& all = world_->AllObjects();
  // Objects can share a name: the first in the world's order is taken, and the others need a path.
  for (GameObject* o : all)
    if (o->name == name) return o;
  // The nearest names, each as the path of its first object.
  std::vector<std::string> names;
  for (const GameObject* o : all)
    if (std::find(names.begin(), names.end(), o->name) == names.end()) names.push_back(o->name);
  std::string near;
  for (const std::string& n : NearestNames(name, names))
    for (const GameObject* o : all)
      if (o->name == n) {
        near += (near.empty() ? "" : ", ") + Quoted(o->Path());
        break;
      }
  err = fmt::format("no object named '{}' in scene \"{}\"{}", name, world_->SceneName(),
                    near.empty() ? std::string() : " (nearest: " + near + ")");
  return nullptr;
}

GameObject* Session::ResolvePath(std::string_view path, std::string* error) const {
  const PathWalk walk = world_->WalkPath(path);
  if (walk.found) return walk.found;
  const bool isTemplate = path.front() == '$';
  std::string have;
  const ObjectList& there = *walk.among;
  // At most 12 names are listed; with 15 objects there, twelve are followed by "...".
  for (std::size_t i = 0; i < there.size() && i < 12; ++i) have += (i ? ", " : "") + Quoted(there[i]->name);
  if (there.size() > 12) have += ", ...";
  const bool top = walk.parent == nullptr;
  const std::string where = !top         ? std::string(walk.reached)
                            : isTemplate ? std::string("the scene")
                                         : fmt::format("scene \"{}\"", world_->SceneName());
  *error = fmt::format("no object {}: {} has no {} named '{}'{}", path, where,
                       !top         ? "child"
                       : isTemplate ? "template"
                                    : "root object",
                       walk.missing, there.empty() ? std::string() : " (there: " + have + ")");
  return nullptr;
}

GameObject* Session::ResolveAt(std::string_view name, std::string* error) const {
  AtName at;
  try {
    at = ParseAtName(name);
  } catch (const ScriptError& e) {
    *error = e.Message();
    return nullptr;
  }
  const ClassInfo* cls = ClassRegistry::Global().Find(at.cls);
  Component* c = cls ? FirstComponent(*cls) : nullptr;
  if (!c) {
    *error = fmt::format("{}: no {} component in scene \"{}\"", name, at.cls, world_->SceneName());
    return nullptr;
  }
  // Without a field the name means the object that carries the component.
  if (at.field.empty()) return &c->gameObject();
  const FieldInfo* field = c->Class().FindField(at.field);
  if (!field) {
    *error = fmt::format("{}: class {} has no field '{}'", name, c->Class().name, at.field);
    return nullptr;
  }
  const std::string type = field->ops->TypeName();
  const bool list = field->ops->IsList();
  // A list needs an index and a single reference must not have one, so the fallback to entry 0
  // further down applies only to a field that is not a list.
  if (list && !at.index) {
    *error = fmt::format("{}: the field is a list; name an entry, {}[0]", name, name);
    return nullptr;
  }
  if (!list && at.index) {
    *error = fmt::format("{}: the field is not a list ({})", name, type);
    return nullptr;
  }
  // The copy needs somewhere to write: a throwaway component of the same class receives it, and
  // the live one is only read.
  std::unique_ptr<Component> scratch = c->Class().create ? c->Class().create() : nullptr;
  if (!scratch) {
    *error = fmt::format("{}: cannot read the field of an abstract class", name);
    return nullptr;
  }
  ReferenceSpy spy;
  // Copying passes each reference through the spy, which spares a case for each type of field.
  field->ops->Copy(field->access(*scratch), field->Address(*c), spy);
  const std::size_t index = at.index.value_or(0);
  if (spy.seen.empty() && !list) {
    *error = fmt::format("{}: the field refers to no object (it is {})", name, type);
    return nullptr;
  }
  // Entries count from 0, so a list of 3 accepts 0 to 2.
  if (index >= spy.seen.size()) {
    *error = fmt::format("{}: the list has {} entries", name, spy.seen.size());
    return nullptr;
  }
  GameObject* target = spy.seen[index];
  if (!target) {
    *error = fmt::format("{} (on {}) is empty or its object is gone", name, c->gameObject().Path());
    return nullptr;
  }
  return target;
}

// Buttons and Volumes cut the reason out of this text, so its form must stay: the path, a space,
// then the reason in brackets.
std::string Session::Where(const GameObject& o) const {
  if (o.ActiveInHierarchy()) return o.Path() + " (shown)";
  if (!o.ActiveSelf()) return o.Path() + " (inactive)";
  // Reached when the object is on but something above it is off. The climb names the nearest such
  // ancestor: with /A and /A/B both off, /A/B/C reports /A/B.
  for (const GameObject* p = o.Parent(); p; p = p->Parent())
    if (!p->ActiveSelf()) return fmt::format("{} (hidden: {} is inactive)", o.Path(), p->Path());
  return o.Path() + " (hidden)";
}

}  // namespace cb
