// What `watch` does: the watched fields are read once a frame, after the frame
// ran, and each change is a trace line of kind "watch". Only watched fields are
// read, so a session without watches pays nothing.
#include <algorithm>

#include <fmt/format.h>

#include "platform/runtime/ClassWideValues.h"
#include "platform/runtime/World.h"
#include "runner/Session.h"

namespace cb {

namespace {

// A value as a JSON field: a number stays a number.
std::string JsonValue(const std::optional<std::string>& value) {
  if (!value) return "null";
  if (const std::optional<double> number = ParseNumber(*value)) return fmt::format("{}", *number);
  return JsonQuote(*value);
}

}  // namespace

// A watch prints with the trace off too (it was asked for); a trace filter that
// names kinds without "watch" leaves the watches out.
bool Session::WatchesShown() const {
  return !options_.trace || options_.traceKinds.empty() ||
         std::find(options_.traceKinds.begin(), options_.traceKinds.end(), "watch") != options_.traceKinds.end();
}

std::optional<std::string> Session::ReadWatched(Watched& w) {
  if (!w.what.field) {
    const ClassWideValues::Reader* reader = ClassWideValues::Find(w.what.fieldName);
    if (!reader) return std::nullopt;
    return (*reader)();
  }
  Component* c = w.component.Get();
  if (!c) {
    // Gone, or not there yet: a reloaded scene brings the object back.
    if (w.what.object.empty()) {
      c = FirstComponent(*w.what.cls);
    } else if (GameObject* o = Resolve(w.what.object, nullptr)) {
      c = o->GetComponent(*w.what.cls);
    }
    if (!c) return std::nullopt;
    w.component = ComponentRef(c);
    w.label = c->gameObject().Path() + " " + w.what.fieldName;
  }
  const FieldInfo* field = c->Class().FindField(w.what.field->name);
  return field ? field->ops->Format(field->Address(*c)) : std::string();
}

void Session::CheckWatches() {
  for (Watched& w : watches_) {
    const std::optional<std::string> now = ReadWatched(w);
    if (now.has_value() == w.present && (!now || *now == w.value)) continue;
    if (WatchesShown()) {
      const std::optional<std::string> before = w.present ? std::optional(w.value) : std::nullopt;
      const std::string text = now ? fmt::format("{} = {} (was {})", w.label, *now, before ? *before : "gone")
                                   : fmt::format("{}: gone", w.label);
      const Component* c = w.component.Get();
      const std::string fields =
          fmt::format("{},\"field\":{},\"value\":{},\"previous\":{}",
                      c && w.what.field ? ",\"object\":" + JsonQuote(c->gameObject().Path()) : std::string(),
                      JsonQuote(w.what.fieldName), JsonValue(now), JsonValue(before));
      Emit("watch", text, fields);
    }
    w.present = now.has_value();
    if (now) w.value = *now;
  }
}

Outcome Session::Run(const cmd::Watch& c) {
  if (c.all) {
    watches_.clear();
    return Outcome::Ok();
  }
  const auto same = [&](const Watched& w) { return w.what.object == c.object && w.what.fieldName == c.fieldName; };
  const auto found = std::find_if(watches_.begin(), watches_.end(), same);
  const std::string named = (c.object.empty() ? "" : c.object + " ") + c.fieldName;
  if (c.stop) {
    if (found == watches_.end()) return Outcome::Fail("no watch of " + named);
    watches_.erase(found);
    return Outcome::Ok();
  }
  if (found != watches_.end()) return Outcome::Fail("already watching " + named);
  Watched w;
  w.what = c;
  w.label = c.fieldName;
  if (c.field) {
    // Said now why the field cannot be read; later, a vanished object is a change.
    std::string error;
    if (!c.object.empty()) {
      GameObject* o = Resolve(c.object, &error);
      if (!o) return Outcome::Fail(error);
      if (!o->GetComponent(*c.cls)) return Outcome::Fail(fmt::format("{} has no {} component", o->Path(), c.cls->name));
    } else if (!FirstComponent(*c.cls)) {
      return Outcome::Fail(fmt::format("no {} component in scene \"{}\"", c.cls->name, world_->SceneName()));
    }
  }
  const std::optional<std::string> now = ReadWatched(w);
  if (!now) return Outcome::Fail("cannot read " + named);
  w.present = true;
  w.value = *now;
  const Component* comp = w.component.Get();
  if (WatchesShown())
    Emit("watch", fmt::format("{} = {}", w.label, w.value),
         fmt::format("{},\"field\":{},\"value\":{}",
                     comp && c.field ? ",\"object\":" + JsonQuote(comp->gameObject().Path()) : std::string(),
                     JsonQuote(c.fieldName), JsonValue(now)));
  watches_.push_back(std::move(w));
  return Outcome::Ok();
}

}  // namespace cb
