// What the inspection commands print: help, the tree of shown objects, one
// object in full, the store, the buttons a player could press (or all of them),
// the trigger volumes and the touch-control inputs.
#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "platform/engine/input/TouchInput.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/reflect/FieldTraits.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "runner/GameStoreKeys.h"
#include "runner/Session.h"

namespace cb {

namespace {

// One wiring entry of a button with the path of the object it acts on. An entry whose target
// reference no longer resolves still prints, ending in "on (gone)", so the number of entries shown
// matches the button.
std::string DescribeWiring(const Wiring& w) {
  const GameObject* target = w.target.Get();
  return w.Describe() + " on " + (target ? target->Path() : std::string("(gone)"));
}

// What a player reads on a button: the first text label on it or below it.
const Text* LabelOf(const GameObject& o) {
  // The object's own text wins over those below it.
  if (const Text* text = o.GetComponent<Text>()) return text;
  // Depth first in child order: the whole subtree of one child is searched before its next
  // sibling. Inactive children are searched too, so the label found may be one that is not shown.
  for (const GameObject* child : o.Children())
    if (const Text* text = LabelOf(*child)) return text;
  // Null means no text in the whole subtree; callers then leave the label out.
  return nullptr;
}

// `"text"` as the language quotes it (always quoted, to read as a text).
std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // The backslash goes in before the character it escapes, so a quote in the text cannot end the
    // quoted text early. A line break turns into a space, which keeps each label on the one output
    // line of its object.
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' ? ' ' : c;
  }
  return out + "\"";
}

}  // namespace

Outcome Session::Run(const cmd::Help& c) {
  *out_ << HelpText(c.topic);
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Tree& c) {
  // Prints one object's line. The indent is two spaces a level, so depth 2 starts four spaces in;
  // only the top of a walk shows its full path, the rest show bare names.
  auto line = [&](const GameObject& o, int depth) {
    std::string components;
    for (const auto& comp : o.Components())
      components += (components.empty() ? "" : ", ") + comp->Class().name + (comp->Enabled() ? "" : " (disabled)");
    std::size_t hidden = 0;
    // Counts the direct children that are switched off themselves. The walk leaves them out, so
    // this number is the only sign of them.
    for (const GameObject* child : o.Children()) hidden += child->ActiveSelf() ? 0 : 1;
    *out_ << std::string(2 * static_cast<std::size_t>(depth), ' ') << (depth == 0 ? o.Path() : o.name);
    if (!components.empty()) *out_ << "  [" << components << "]";
    if (const Text* text = o.GetComponent<Text>()) *out_ << "  " << QuotedText(text->GetText());
    if (hidden) *out_ << "  (+" << hidden << " inactive)";
    *out_ << '\n';
  };
  // A lambda cannot name itself, so it is handed itself as self, and the recursive call needs the
  // return type spelled out. Parents print before their children.
  auto walk = [&](auto&& self, const GameObject& o, int depth) -> void {
    line(o, depth);
    // Tested against the whole hierarchy: below an inactive starting object no child passes, so
    // the tree of such an object is its own line alone.
    for (const GameObject* child : o.Children())
      if (child->ActiveInHierarchy()) self(self, *child, depth + 1);
  };
  if (!c.object.empty()) {
    std::string error;
    GameObject* o = Resolve(c.object, &error);
    if (!o) {
      *out_ << error << '\n';
      return Outcome::Ok();
    }
    walk(walk, *o, 0);
    return Outcome::Ok();
  }
  if (world_->SceneName().empty()) *out_ << "no scene loaded\n";
  std::size_t hidden = 0;
  for (const GameObject* root : world_->Roots()) {
    // An inactive root adds one to the count however many objects lie below it.
    if (root->ActiveSelf()) walk(walk, *root, 0);
    else ++hidden;
  }
  if (hidden) *out_ << "(+" << hidden << " inactive root objects)\n";
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Show& c) {
  std::string error;
  GameObject* o = Resolve(c.object, &error);
  if (!o) return Outcome::Fail(error);
  *out_ << Where(*o) << "  tag " << o->tag << "  layer " << o->layer << '\n';
  *out_ << "  position " << FieldTraits<glm::vec3>::Format(o->Position()) << "  rotation "
        << FieldTraits<glm::quat>::Format(o->Rotation()) << '\n';
  for (const auto& comp : o->Components()) {
    *out_ << "  " << comp->Class().name << (comp->Enabled() ? "" : " (disabled)") << '\n';
    // Each field is printed through its class description: Address finds it inside this component
    // and ops formats it by its type, so no component class is named here.
    for (const FieldInfo& f : comp->Class().fields)
      *out_ << "    " << f.name << " = " << f.ops->Format(f.Address(*comp)) << '\n';
  }
  if (!o->Children().empty()) {
    *out_ << "  children:";
    // Unlike the tree, this list names the inactive children too and marks them.
    for (const GameObject* child : o->Children())
      *out_ << ' ' << QuoteArgument(child->name) << (child->ActiveSelf() ? "" : " (inactive)");
    *out_ << '\n';
  }
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Store&) {
  const auto all = world_->Store().All();
  if (all.empty()) *out_ << "(the store is empty)\n";
  for (const auto& [key, value] : all) *out_ << QuoteArgument(key) << " = " << value << '\n';
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Keys&) {
  // Two passes over the game's keys: the first finds the longest name, the second pads each name
  // to it. With names of 5 and 12 characters both are padded to 12, and the values line up.
  std::size_t width = 0;
  for (const GameStoreKey& k : GameStoreKeys::All()) width = std::max(width, k.name.size());
  for (const GameStoreKey& k : GameStoreKeys::All())
    *out_ << fmt::format("{:<{}} = {:<6} {}\n", k.name, width, world_->Store().ReadInt(k.name), k.meaning);
  // Keys written that the game does not use (`set --any`), so that none hides.
  for (const auto& [key, value] : world_->Store().All())
    if (!GameStoreKeys::Known(key))
      *out_ << fmt::format("{} = {} (not a key of the game)\n", QuoteArgument(key), value);
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Methods& c) {
  // The class is used unchecked, so the command must arrive with it already resolved.
  if (c.cls->methods.empty()) *out_ << c.cls->name << " has no named methods\n";
  for (const MethodInfo& m : c.cls->methods)
    *out_ << c.cls->name << '.' << m.name
          << (m.arg == ArgKind::None ? std::string() : " " + std::string(ArgKindName(m.arg))) << '\n';
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Buttons& c) {
  std::size_t count = 0;
  for (GameObject* o : world_->AllObjects()) {
    const std::vector<Button*> buttons = o->GetComponents<Button>();
    if (buttons.empty()) continue;
    // Why not, as press says it, without the path that starts the line anyway.
    std::string why = WhyNotPressable(*o);
    // An inactive object takes its reason from Where, which names the ancestor that hides it; this
    // replaces whatever WhyNotPressable said.
    if (!o->ActiveInHierarchy()) {
      const std::string where = Where(*o);  // "PATH (hidden: /A is inactive)"
      // For /A/B below an inactive /A, Where gives 29 characters and the path has 4. The cut
      // starts at 6, past the space and the bracket, and takes 22, which leaves "hidden: /A is
      // inactive" without its closing bracket.
      why = where.size() > o->Path().size() + 3
                ? where.substr(o->Path().size() + 2, where.size() - o->Path().size() - 3)
                : std::string("hidden");
      if (why == "inactive") why = "it is inactive";
    } else if (why.compare(0, o->Path().size() + 2, o->Path() + ": ") == 0) {
      why = why.substr(o->Path().size() + 2);
    }
    for (const Button* b : buttons) {
      // The object and this very Button must both allow the press, since one object can hold
      // several.
      const bool pressable = why.empty() && b->Pressable();
      if (!pressable && !c.all) continue;
      ++count;
      *out_ << QuoteArgument(o->Path());
      if (const Text* label = LabelOf(*o)) *out_ << ' ' << QuotedText(label->GetText());
      *out_ << ':';
      if (b->onClick.empty()) *out_ << " (no wiring)";
      for (std::size_t i = 0; i < b->onClick.size(); ++i)
        *out_ << (i ? ";" : "") << ' ' << DescribeWiring(b->onClick[i]);
      if (!pressable)
        *out_ << "  (cannot be pressed: " << (why.empty() ? std::string("another Button on it cannot") : why) << ')';
      *out_ << '\n';
    }
  }
  if (count == 0) *out_ << (c.all ? "(no button in the scene)\n" : "(no button a player could press)\n");
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Volumes&) {
  std::size_t count = 0;
  for (GameObject* o : world_->AllObjects()) {
    for (const Collider* trigger : o->GetComponents<Collider>()) {
      if (!trigger->isTrigger) continue;
      ++count;
      std::string state = "armed";
      // Only one reason is printed: an inactive object is reported before a disabled collider.
      if (!o->ActiveInHierarchy()) {
        const std::string where = Where(*o);
        // Skipping the path and one space keeps the brackets, as in "off (hidden: /A is
        // inactive)".
        state = "off " + where.substr(o->Path().size() + 1);
      } else if (!trigger->Enabled()) {
        state = "off (its collider is disabled)";
      }
      // Its enters and exits reach every component on the object.
      std::string reached;
      for (const auto& comp : o->Components()) {
        // Colliders are left out, triggers or not: the list is of what could react.
        if (dynamic_cast<const Collider*>(comp.get())) continue;
        reached += (reached.empty() ? "" : ", ") + comp->Class().name + (comp->Enabled() ? "" : " (disabled)");
      }
      *out_ << QuoteArgument(o->Path()) << ": " << state << "; "
            << (reached.empty() ? std::string("nothing on it reacts") : reached) << '\n';
    }
  }
  if (count == 0) *out_ << "(no trigger volume in the scene)\n";
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Inputs&) {
  // Looked at, not made: an inspection leaves the game as it was.
  const TouchInput* found = world_->FindService<TouchInput>();
  if (!found) {
    *out_ << "(no input set or read yet)\npointer up at 0 0\n";
    return Outcome::Ok();
  }
  const TouchInput& input = *found;
  // Notes which side of an input is lacking; one that is both set and read by the game gets no
  // note.
  const auto note = [](const TouchInput::Name& n) {
    return n.read && n.set ? std::string()
           : n.read        ? std::string(" (read by the game, never set)")
                           : " (set; the game did not read it)";
  };
  for (const TouchInput::Name& n : input.ButtonNames())
    *out_ << "button " << QuoteArgument(n.name) << ' ' << (n.held ? "down" : "up") << note(n) << '\n';
  for (const TouchInput::Name& n : input.AxisNames())
    *out_ << "axis " << QuoteArgument(n.name) << " = " << FieldTraits<float>::Format(n.value) << note(n) << '\n';
  const glm::vec2 at = input.PointerPosition();
  *out_ << "pointer " << (input.PointerHeld() ? "down" : "up") << " at " << FieldTraits<float>::Format(at.x) << ' '
        << FieldTraits<float>::Format(at.y) << '\n';
  return Outcome::Ok();
}

}  // namespace cb
