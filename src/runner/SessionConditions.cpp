// What `expect` and `wait until` test, and what they report when it does not hold.
#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/ui/Button.h"
#include "platform/reflect/FieldTraits.h"
#include "platform/runtime/ClassWideValues.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"
#include "runner/Session.h"
#include "runner/SessionReading.h"

namespace cb {

using session::ComponentNamed;
using session::FieldText;
using session::NumbersClose;
using session::Quoted;

namespace {

// A field shown by its class description against the value a script expects:
// the same text, or the same number.
bool ValuesMatch(const std::string& found, const std::string& expected) {
  // Identical text settles it first, so words and names match only exactly, letter case included.
  // The numeric readings below are a fallback for two spellings of one value.
  if (found == expected) return true;
  // Lists of numbers ([0,0,0] is [0, 0, 0]) compare number by number.
  if (auto a = ParseVector(found), b = ParseVector(expected); a && b) {
    // Lists of different length never match, even if the shared elements agree. The equal sizes
    // also keep the index below in range for both lists.
    if (a->size() != b->size()) return false;
    // The tolerance follows the expected element but never drops under 1e-4: an expected 200 gives
    // 0.02, an expected 0.5 gives 0.0001.
    for (std::size_t i = 0; i < a->size(); ++i)
      if (!NumbersClose((*a)[i], (*b)[i], 1e-4 * std::max(1.0, std::fabs((*b)[i])))) return false;
    return true;
  }
  auto a = ParseNumber(found);
  auto b = ParseNumber(expected);
  return a && b && NumbersClose(*a, *b, 1e-4 * std::max(1.0, std::fabs(*b)));
}

// A played clip is traced as its name, possibly followed by where it played.
bool SoundMatches(std::string_view traced, std::string_view clip) {
  if (traced == clip) return true;
  // The size test comes first because it makes the index clip.size() valid. With clip "door", a
  // traced "door (hall)" matches, while "door2" does not, since "2" is none of the four
  // separators.
  return traced.size() > clip.size() && traced.substr(0, clip.size()) == clip &&
         std::string_view(" :(@").find(traced[clip.size()]) != std::string_view::npos;
}

}  // namespace

// A scene that is not in the build list can never be loaded: say so at once
// rather than after the whole wait.
std::optional<std::string> Session::UnknownScene(const Condition& c) const {
  if (c.kind != ConditionKind::Scene) return std::nullopt;
  const SceneLibrary* lib = world_->Scenes();
  // Without a build list nothing can be ruled out, so the condition goes on to be evaluated
  // normally.
  if (!lib || lib->Has(c.text)) return std::nullopt;
  const std::vector<std::string> near = NearestNames(c.text, lib->Names());
  std::string names;
  for (const std::string& n : near) names += (names.empty() ? "" : ", ") + Quoted(n);
  return fmt::format("no scene \"{}\" in the build list{}", c.text, names.empty() ? "" : " (nearest: " + names + ")");
}

// Checks once, on the current state, without stepping a frame.
Outcome Session::Run(const cmd::Expect& c) {
  if (auto unknown = UnknownScene(c.condition)) return Outcome::Fail(*unknown);
  const Check check = Evaluate(c.condition);
  // Runs after Evaluate, which reads the same event lists, and runs on failure too: the next
  // expect of that kind sees only events recorded later.
  Consume(c.condition);
  if (check.holds) return Outcome::Ok();
  // An error message already reads as a full reason, so only a plain mismatch gets the "found"
  // prefix.
  return Outcome::Fail(check.error ? check.found : "found " + check.found);
}

Outcome Session::Run(const cmd::WaitUntil& c) {
  if (auto unknown = UnknownScene(c.condition)) {
    // `wait until scene CarSelection 1` read without the build list: the name's
    // last word was taken for the time limit.
    const std::string joined = c.condition.text + " " + FieldTraits<float>::Format(static_cast<float>(c.limit));
    if (world_->Scenes() && world_->Scenes()->Has(joined))
      return Outcome::Fail(fmt::format("a scene name with blanks is written in quotes: \"{}\"", joined));
    return Outcome::Fail(*unknown);
  }
  const std::int64_t limit = FramesFor(c.limit);
  // Only the last check's account of what it found is ever read: the frames
  // before it check without one.
  Check check = Evaluate(c.condition, false);
  // The condition is checked before any frame is stepped, so one that already holds costs no game
  // time, and a limit of zero frames still gets one check. A check that ends in an error does not
  // stop the loop: an object that is missing now may appear in a later frame.
  for (std::int64_t i = 0; !check.holds && i < limit; ++i) {
    StepFrame();
    check = Evaluate(c.condition, false);
  }
  // No frame is stepped between the last silent check and this one, so the description belongs to
  // the state that failed.
  if (!check.holds) check = Evaluate(c.condition);
  Consume(c.condition);
  if (check.holds) return Outcome::Ok();
  return Outcome::Fail(fmt::format("not within {} s: {}{}", FieldTraits<float>::Format(static_cast<float>(c.limit)),
                                   check.error ? "" : "found ", check.found));
}

// Applies the script's "not" on top of EvaluatePlain. Errors are left alone, so a condition that
// could not be tested fails both plain and negated: "not" on the text of an object without a Text
// component does not pass.
Session::Check Session::Evaluate(const Condition& c, bool describe) const {
  Check check = EvaluatePlain(c, describe);
  if (c.negate && !check.error) check.holds = !check.holds;
  return check;
}

// Only the event kinds gather history between checks. The others read live state and have nothing
// to clear.
void Session::Consume(const Condition& c) {
  switch (c.kind) {
    case ConditionKind::Log: logs_.Consume(); break;
    case ConditionKind::Url: urls_.Consume(); break;
    case ConditionKind::Sound: sounds_.Consume(); break;
    case ConditionKind::Ad:
      // The list and the dropped count are reset together. A count left over would keep the next
      // ad check from comparing its requests at all.
      ads_.clear();
      adsDropped_ = 0;
      break;
    default: break;
  }
}

// Resolves the named object first, then tests by kind. With describe false, the scene, store,
// active, shown and exists families leave the found text empty; the other kinds fill it either
// way, and errors always carry their message.
Session::Check Session::EvaluatePlain(const Condition& c, bool describe) const {
  Check r;
  auto fail = [&](std::string message) {
    r.error = true;
    r.found = std::move(message);
    return r;
  };
  GameObject* o = nullptr;
  std::string error;
  const bool namesObject = !c.object.empty();
  if (namesObject) {
    o = Resolve(c.object, &error);
    // Absence is a valid answer here, not an error, so this comes before the missing-object
    // return. That is what lets a negated exists hold for an object that is gone.
    if (c.kind == ConditionKind::Exists) {
      r.holds = o != nullptr;
      if (describe) r.found = o ? Where(*o) : error;
      return r;
    }
    if (!o) return fail(error);
  }
  switch (c.kind) {
    // These kinds dereference the object below without a further test, so a new kind that does the
    // same belongs in this list. Field is left out because it can also be read without an object.
    case ConditionKind::Active:
    case ConditionKind::Inactive:
    case ConditionKind::Shown:
    case ConditionKind::Hidden:
    case ConditionKind::Exists:
    case ConditionKind::Text:
    case ConditionKind::Interactable:
    case ConditionKind::Fill:
    case ConditionKind::State:
    case ConditionKind::Param:
    case ConditionKind::Enabled:
    case ConditionKind::Near:
    case ConditionKind::Position:
      // The script reader always names the object; a condition built in code may not.
      if (!o) return fail("the condition names no object");
      break;
    default: break;
  }
  // Shared by log, url and sound: a hit reports the matching event, a miss reports the latest
  // events kept, so the message shows what did happen.
  auto seen = [](const EventsSinceExpect& events, std::string_view what, auto&& match) {
    Check k;
    if (std::optional<std::string> found = events.Find(match)) {
      k.holds = true;
      k.found = Quoted(*found);
      return k;
    }
    if (events.Count() == 0) {
      k.found = fmt::format("no {} since the last expect {}", what, what);
    } else {
      k.found = fmt::format("only {} since the last expect {}: ", events.Count(), what);
      const std::vector<std::string> latest = events.Latest();
      for (std::size_t i = 0; i < latest.size(); ++i) k.found += (i ? ", " : "") + Quoted(latest[i]);
      if (events.Forgotten()) k.found += fmt::format(" ({} older distinct ones no longer kept)", events.Forgotten());
    }
    return k;
  };
  switch (c.kind) {
    case ConditionKind::Scene:
      r.holds = world_->SceneName() == c.text;
      if (describe) r.found = world_->SceneName().empty() ? "no scene loaded" : "scene " + Quoted(world_->SceneName());
      return r;
    case ConditionKind::Store: {
      const std::int32_t v = world_->Store().ReadInt(c.text);
      r.holds = v == c.value;
      if (describe) r.found = fmt::format("{} = {}", c.text, v);
      return r;
    }
    case ConditionKind::Active:
    case ConditionKind::Inactive:
      // One comparison serves both kinds: for Inactive, an inactive object gives false == false,
      // which holds.
      r.holds = o->ActiveSelf() == (c.kind == ConditionKind::Active);
      if (describe) r.found = Where(*o);
      return r;
    case ConditionKind::Shown:
    case ConditionKind::Hidden:
      r.holds = o->ActiveInHierarchy() == (c.kind == ConditionKind::Shown);
      if (describe) r.found = Where(*o);
      return r;
    case ConditionKind::Exists: return r;  // handled above
    case ConditionKind::Text: {
      const Component* text = ComponentNamed(*o, "Text");
      if (!text) return fail(o->Path() + " has no Text");
      const std::string value = FieldText(*text, "text");
      r.holds = value == c.text;
      r.found = "text " + Quoted(value);
      return r;
    }
    case ConditionKind::TimeScale:
      r.holds = NumbersClose(world_->TimeScale(), c.number, 1e-4);
      r.found = "time scale " + FieldTraits<float>::Format(world_->TimeScale());
      return r;
    case ConditionKind::Volume:
      r.holds = NumbersClose(world_->ListenerVolume(), c.number, 1e-4);
      r.found = "volume " + FieldTraits<float>::Format(world_->ListenerVolume());
      return r;
    case ConditionKind::Interactable: {
      const Button* b = o->GetComponent<Button>();
      if (!b) return fail(o->Path() + " has no Button");
      r.holds = b->interactable;
      r.found = o->Path() + (b->interactable ? " interactable" : " not interactable");
      return r;
    }
    case ConditionKind::Fill: {
      const Component* image = ComponentNamed(*o, "Image");
      if (!image) return fail(o->Path() + " has no Image");
      const std::string value = FieldText(*image, "fillAmount");
      // Text that is not a number becomes -1e9, far from any sensible fill, so it fails as a
      // mismatch and the message still shows the raw text.
      r.holds = NumbersClose(ParseNumber(value).value_or(-1e9), c.number, 0.001);
      r.found = "fill " + value;
      return r;
    }
    case ConditionKind::Field: {
      const Component* comp = nullptr;
      if (namesObject) {
        // A condition that names an object must also carry its class and field, since both are
        // dereferenced without a test on this path.
        comp = o->GetComponent(*c.cls);
        if (!comp) return fail(fmt::format("{} has no {}", o->Path(), c.cls->name));
      } else if (c.cls && c.field) {
        comp = FirstComponent(*c.cls);
      }
      std::string value;
      // A component's own field takes precedence. The class-wide reader is looked up by the field
      // name as written, and serves when no component was found, so such a value needs no instance
      // in the scene.
      if (comp) {
        value = FieldText(*comp, c.field->name);
      } else if (const ClassWideValues::Reader* reader = ClassWideValues::Find(c.fieldName)) {
        value = (*reader)();
      } else {
        return fail(
            fmt::format("no {} component in scene \"{}\"", c.cls ? c.cls->name : c.fieldName, world_->SceneName()));
      }
      r.found = c.fieldName + " = " + (value.empty() ? "\"\"" : value);
      // Equality also works on text and lists, so it leaves before the number parsing that the
      // ordering comparisons require.
      if (c.compare == Compare::Equal) {
        r.holds = ValuesMatch(value, c.text);
        return r;
      }
      const std::optional<double> number = ParseNumber(value);
      if (!number) return fail(fmt::format("{}, which is no number to compare", r.found));
      const double v = *number;
      switch (c.compare) {
        case Compare::Less: r.holds = v < c.number; break;
        case Compare::LessEqual: r.holds = v <= c.number; break;
        case Compare::Greater: r.holds = v > c.number; break;
        case Compare::GreaterEqual: r.holds = v >= c.number; break;
        // Both ends count: with 2 and 5, the values 2 and 5 hold. Unlike equality, the ordering
        // comparisons use no tolerance.
        case Compare::Between: r.holds = v >= c.number && v <= c.upper; break;
        case Compare::Equal: break;
      }
      return r;
    }
    case ConditionKind::State:
    case ConditionKind::Param: {
      const Animator* animator = o->GetComponent<Animator>();
      if (!animator) return fail(o->Path() + " has no Animator");
      if (c.kind == ConditionKind::State) {
        r.holds = animator->CurrentState() == c.text;
        r.found = "state " + Quoted(animator->CurrentState());
        return r;
      }
      // Parameters share one namespace: the expected value says which kind to read.
      if (c.text == "true" || c.text == "false") {
        // A bool and a trigger are told apart nowhere here: either one set reads as true, and
        // false needs both unset.
        const bool b = animator->GetBool(c.target) || animator->GetTrigger(c.target);
        r.holds = b == (c.text == "true");
        r.found = fmt::format("{} = {}", c.target, b ? "true" : "false");
        return r;
      }
      const double expected = ParseNumber(c.text).value_or(0);
      const float f = animator->GetFloat(c.target);
      const int i = animator->GetInteger(c.target);
      // The name may belong to a float or an integer, so either may match: expecting 3 holds with
      // float 0 and integer 3.
      r.holds = NumbersClose(f, expected, 1e-4 * std::max(1.0, std::fabs(expected))) || i == expected;
      // The integer is shown only when the float is 0 and the integer is not; otherwise the float
      // is printed.
      r.found = fmt::format("{} = {}", c.target, f != 0 || i == 0 ? FieldTraits<float>::Format(f) : std::to_string(i));
      return r;
    }
    case ConditionKind::Enabled: {
      const Component* comp = ComponentNamed(*o, c.cls->name);
      if (!comp) return fail(fmt::format("{} has no {}", o->Path(), c.cls->name));
      r.holds = comp->Enabled();
      r.found = fmt::format("{} on {} {}", c.cls->name, o->Path(), comp->Enabled() ? "enabled" : "disabled");
      return r;
    }
    case ConditionKind::Near: {
      // The second object is resolved separately, and its absence is an error, so a negated near
      // does not pass just because the target is missing.
      const GameObject* target = Resolve(c.target, &error);
      if (!target) return fail(error);
      const float d = glm::distance(o->Position(), target->Position());
      r.holds = d <= c.upper;
      r.found = fmt::format("{} is {} from {}", o->Path(), FieldTraits<float>::Format(d), target->Path());
      return r;
    }
    case ConditionKind::Position: {
      const glm::vec3 at = o->Position();
      const glm::vec3 want(c.point[0], c.point[1], c.point[2]);
      // The limit is a straight-line distance, not a margin per axis: being off by 3 in x and 4 in
      // y needs an upper of at least 5.
      r.holds = glm::distance(at, want) <= c.upper;
      r.found = fmt::format("{} at {}", o->Path(), FieldTraits<glm::vec3>::Format(at));
      return r;
    }
    case ConditionKind::Count: {
      const std::size_t n = world_->FindAllWithTag(c.text).size();
      // A negative expected count converts to a huge unsigned number, which no real count reaches.
      r.holds = n == static_cast<std::size_t>(c.value);
      r.found = fmt::format("{} active object{} tagged {}", n, n == 1 ? "" : "s", Quoted(c.text));
      return r;
    }
    case ConditionKind::Log:
      // Any part of the logged line is enough, case-sensitively; urls are matched the same way,
      // while sounds go through SoundMatches.
      return seen(logs_, "log", [&](std::string_view s) { return s.find(c.text) != std::string_view::npos; });
    case ConditionKind::Url:
      return seen(urls_, "url", [&](std::string_view s) { return s.find(c.text) != std::string_view::npos; });
    case ConditionKind::Sound:
      return seen(sounds_, "sound", [&](std::string_view s) { return SoundMatches(s, c.text); });
    case ConditionKind::Ad: {
      // Once requests have been dropped the list is incomplete, so it is not compared with the
      // expected text.
      if (adsDropped_) {
        r.found = fmt::format("more than {} advert requests since the last expect ad", kAdsKept);
        return r;
      }
      std::string requests;
      // The whole sequence is compared, in order: requests a and b become "a; b", so an extra,
      // missing or swapped request is a mismatch.
      for (std::size_t i = 0; i < ads_.size(); ++i) requests += (i ? "; " : "") + ads_[i];
      r.holds = requests == c.text;
      r.found = requests.empty() ? "no advert requests since the last expect ad" : "adverts " + Quoted(requests);
      return r;
    }
  }
  return r;
}

}  // namespace cb
