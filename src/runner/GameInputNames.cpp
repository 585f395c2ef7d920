/*
 * Answers which button and axis names the game's classes read, from one shared table of reads. An
 * entry either gives the name itself or points to the field that holds it. Known resolves such
 * fields against a fresh component and the scene files, InWorld against the live components. Both
 * look classes up in the global ClassRegistry, so those must be registered first.
 */
#include "runner/GameInputNames.h"

#include <algorithm>
#include <memory>

#include "platform/reflect/ClassInfo.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"

namespace cb {

namespace {

// Built on first use and shared by the three public lookups and additions. Adding can move the
// elements, so it must not happen while the table is being walked.
std::vector<InputRead>& Reads() {
  static std::vector<InputRead> reads = {
      {InputKind::Button, "CharacterBlood", "Fire1", ""},  // the blood flash on a shot
      {InputKind::Button, "WeaponSet", "", "fireButton"},  // the weapon in hand fires
      {InputKind::Axis, "Objects_Rotate", "Mouse X", ""},  // a dragged turntable
      {InputKind::Axis, "camorbit", "Mouse X", ""},        // the garage's orbit camera
  };
  return reads;
}

// Drops empty names and repeats, and keeps the order in which names were first met.
void AddOnce(std::vector<std::string>& names, const std::string& name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

std::string FieldString(const FieldInfo& field, const Component& c) { return field.ops->Format(field.Address(c)); }

}  // namespace

// An entry equal in all four parts is ignored, so adding the same read twice leaves the table as
// it was.
void GameInputNames::Add(InputRead read) {
  for (const InputRead& r : Reads())
    if (r.kind == read.kind && r.cls == read.cls && r.name == read.name && r.field == read.field) return;
  Reads().push_back(std::move(read));
}

std::vector<std::string> GameInputNames::Known(InputKind kind, const SceneLibrary* scenes) {
  std::vector<std::string> names;
  std::vector<std::pair<const ClassInfo*, const FieldInfo*>> fields;
  for (const InputRead& r : Reads()) {
    if (r.kind != kind) continue;
    // A fixed name counts even when its class is not registered; only field entries need the class
    // below.
    AddOnce(names, r.name);
    if (r.field.empty()) continue;
    const ClassInfo* cls = ClassRegistry::Global().Find(r.cls);
    const FieldInfo* field = cls ? cls->FindField(r.field) : nullptr;
    if (!field) continue;
    fields.emplace_back(cls, field);
    // The default value is read from a newly made component. A class without `create` contributes
    // only what the scene files give.
    if (cls->create)
      if (const std::unique_ptr<Component> fresh = cls->create()) AddOnce(names, FieldString(*field, *fresh));
  }
  if (!scenes || fields.empty()) return names;
  for (const std::string& scene : scenes->Names()) {
    std::shared_ptr<const SceneData> data;
    try {
      data = scenes->Get(scene);
    } catch (const std::exception&) {
      continue;  // a broken scene is reported when it loads
    }
    // IsA lets components of derived classes count too, and the field is matched by its name.
    for (const ObjectData& o : data->objects)
      for (const ComponentData& c : o.components)
        for (const auto& [cls, field] : fields)
          if (c.cls && c.cls->IsA(*cls))
            for (const auto& [f, value] : c.fields)
              if (f->name == field->name)
                if (const std::string* text = std::get_if<std::string>(&value.v)) AddOnce(names, *text);
  }
  return names;
}

std::vector<std::string> GameInputNames::InWorld(InputKind kind, const World& world) {
  std::vector<std::string> names;
  for (const GameObject* o : world.AllObjects())
    for (const auto& c : o->Components())
      for (const InputRead& r : Reads()) {
        if (r.kind != kind) continue;
        const ClassInfo* cls = ClassRegistry::Global().Find(r.cls);
        if (!cls || !c->Class().IsA(*cls)) continue;
        // A fixed name wins over the field. Otherwise the value is read from the live component,
        // so a change made while the game runs shows here.
        if (!r.name.empty()) AddOnce(names, r.name);
        else if (const FieldInfo* field = c->Class().FindField(r.field)) AddOnce(names, FieldString(*field, *c));
      }
  return names;
}

}  // namespace cb
