// What the actions do: loads, presses, calls, time, the store, input, placement
// and damage. Player actions run the frame they happen in.
#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "menus/LockOverlay.h"
#include "platform/engine/input/TouchInput.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/view/Camera.h"
#include "platform/packages/fps/WeaponSet.h"
#include "platform/packages/vehicle/CarController.h"
#include "platform/runtime/RunStats.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"
#include "runner/GameInputNames.h"
#include "runner/Session.h"
#include "runner/SessionReading.h"

namespace cb {

using session::ComponentNamed;
using session::FieldText;
using session::NumbersClose;
using session::Quoted;

namespace {

const MethodInfo* MethodNamed(const Component& c, std::string_view name) { return c.Class().FindMethod(name); }

// The target's own entry for the overload the script picked (a class derived from
// the one named may register its own), never another overload of that name.
const MethodInfo& OverloadOn(const Component& c, const MethodInfo& picked) {
  const MethodInfo* own = c.Class().FindMethod(picked.name, picked.arg);
  return own ? *own : picked;
}

// Whether a wired argument is the one the script gave: 60 reaches a button wired
// to the number overload with 60.0 as well as one wired to the integer overload.
bool ArgsMatch(const MethodArg& a, const MethodArg& b) {
  const auto number = [](const MethodArg& v) -> std::optional<double> {
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) return *f;
    return std::nullopt;
  };
  if (const auto x = number(a), y = number(b); x && y) return NumbersClose(*x, *y, 1e-6);
  return a == b;
}

}  // namespace

std::string Session::WhyNotPressable(const GameObject& o) const {
  const Button* button = o.GetComponent<Button>();
  if (!button) return o.Path() + " has no Button";
  if (button->Pressable()) return {};
  // The button decides; what follows only says why a player could not press it.
  if (!o.ActiveInHierarchy()) return Where(o) + ": a player cannot see it";
  if (!button->Enabled()) return o.Path() + ": its Button is disabled";
  if (!button->interactable) {
    // A shown lock icon over the button is what keeps it from being pressed.
    for (GameObject* other : world_->AllObjects())
      if (const auto* lock = other->GetComponent<LockOverlay>();
          lock && lock->IsActiveAndEnabled() && lock->button.Get() == button)
        return fmt::format("{}: covered by {} (a lock icon)", o.Path(), other->Path());
    return o.Path() + ": its Button is not interactable";
  }
  for (const GameObject* p = &o; p; p = p->Parent())
    if (const Canvas* canvas = p->GetComponent<Canvas>(); canvas && !canvas->Enabled())
      return fmt::format("{}: its canvas {} is switched off", o.Path(), p->Path());
  return o.Path() + ": its Button cannot be pressed";
}

Outcome Session::Run(const cmd::Scene& c) {
  const SceneLibrary* lib = world_->Scenes();
  if (!lib) return Outcome::Fail("no scene directory");
  if (!lib->Has(c.name)) {
    std::string names;
    for (const std::string& n : lib->Names()) names += (names.empty() ? "" : ", ") + Quoted(n);
    return Outcome::Fail(fmt::format("no scene \"{}\" in the build list (scenes: {})", c.name, names));
  }
  try {
    const StatsPhase reading(world_->Stats(), RunStats::kParse);  // a scene not read yet is read here
    lib->Get(c.name);
  } catch (const SceneFileError& e) {
    return Outcome{false, true, e.what()};
  }
  if (!world_->LoadSceneNow(c.name)) return Outcome::Fail(fmt::format("scene \"{}\" did not load", c.name));
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Press& c) {
  std::string error;
  GameObject* o = Resolve(c.object, &error);
  if (!o) return Outcome::Fail(error);
  if (std::string why = WhyNotPressable(*o); !why.empty()) return Outcome::Fail("refused: " + why);
  if (coverage_) NotePressed(*o);
  o->GetComponent<Button>()->Press();
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Tap& c) {
  std::vector<std::string> otherArgs;
  std::vector<std::string> unpressable;
  for (GameObject* o : world_->AllObjects()) {
    for (Button* b : o->GetComponents<Button>()) {
      bool callsWithArg = false;
      for (const Wiring& w : b->onClick) {
        if (!w.Calls(c.cls->name, c.method->name)) continue;
        if (ArgsMatch(w.arg, c.arg)) callsWithArg = true;
        else otherArgs.push_back(FormatArg(w.arg));
      }
      if (!callsWithArg) continue;
      const std::string why = WhyNotPressable(*o);
      if (!why.empty() || !b->Pressable()) {
        unpressable.push_back(why.empty() ? o->Path() + ": another Button on it cannot be pressed" : why);
        continue;
      }
      if (options_.trace) Emit("press", o->Path());
      if (coverage_) NotePressed(*o);
      b->Press();
      StepFrame();
      return Outcome::Ok();
    }
  }
  std::string message = fmt::format("no button a player could press calls {}.{}{}", c.cls->name, c.method->name,
                                    c.arg.index() ? " " + FormatArg(c.arg) : std::string());
  if (!unpressable.empty()) {
    message += "; buttons that would: ";
    for (std::size_t i = 0; i < unpressable.size() && i < 5; ++i) message += (i ? "; " : "") + unpressable[i];
  }
  if (!otherArgs.empty()) {
    std::sort(otherArgs.begin(), otherArgs.end());
    otherArgs.erase(std::unique(otherArgs.begin(), otherArgs.end()), otherArgs.end());
    message += "; buttons call it with: ";
    for (std::size_t i = 0; i < otherArgs.size(); ++i) message += (i ? ", " : "") + otherArgs[i];
  }
  return Outcome::Fail(message);
}

Outcome Session::Run(const cmd::Call& c) {
  Component* target = nullptr;
  if (!c.object.empty()) {
    std::string error;
    GameObject* o = Resolve(c.object, &error);
    if (!o) return Outcome::Fail(error);
    target = o->GetComponent(*c.cls);
    if (!target) return Outcome::Fail(fmt::format("{} has no {} component", o->Path(), c.cls->name));
  } else {
    target = FirstComponent(*c.cls);
    if (!target) return Outcome::Fail(fmt::format("no {} component in scene \"{}\"", c.cls->name, world_->SceneName()));
  }
  world_->Invoke(*target, OverloadOn(*target, *c.method), c.arg);
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Wait& c) {
  RunFrames(FramesFor(c.seconds));
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Frames& c) {
  RunFrames(c.count);
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Set& c) {
  world_->Store().WriteInt(c.key, c.value);
  return Outcome::Ok();
}

namespace {

// Why the running scene would never see this input; empty when it would. Letting
// go (a button up, an axis back to 0) only undoes, and is never refused.
std::string UnreadInput(const World& world, InputKind kind, const std::string& name, bool lettingGo) {
  if (lettingGo || world.SceneName().empty()) return {};
  const std::vector<std::string> names = GameInputNames::InWorld(kind, world);
  if (std::find(names.begin(), names.end(), name) != names.end()) return {};
  std::string known;
  for (const std::string& n : names) known += (known.empty() ? "" : ", ") + Quoted(n);
  return fmt::format("nothing in scene \"{}\" reads the input {} \"{}\" ({})", world.SceneName(),
                     GameInputNames::KindName(kind), name,
                     names.empty() ? fmt::format("it reads no input {}", kind == InputKind::Button ? "buttons" : "axes")
                                   : "its input knows: " + known);
}

}  // namespace

Outcome Session::Run(const cmd::InputButton& c) {
  if (std::string why = UnreadInput(*world_, InputKind::Button, c.name, !c.down); !why.empty())
    return Outcome::Fail(why);
  world_->Service<TouchInput>().SetButton(c.name, c.down);
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::InputAxis& c) {
  if (std::string why = UnreadInput(*world_, InputKind::Axis, c.name, c.value == 0.0f); !why.empty())
    return Outcome::Fail(why);
  world_->Service<TouchInput>().SetAxis(c.name, c.value);
  return Outcome::Ok();
}

// A pointer goes down once and is held from then on, across frames, until it goes
// up: `held` moves the pressed pointer (a drag step) without pressing it anew, so
// the object it went down on keeps its drag.
Outcome Session::Run(const cmd::InputPointer& c) {
  TouchInput& input = world_->Service<TouchInput>();
  const glm::vec2 at(c.x, c.y);
  switch (c.action) {
    case cmd::PointerAction::Down:
      if (input.PointerHeld()) return Outcome::Fail("the pointer is down already: 'held' moves it, 'up' lifts it");
      input.SetPointer(at, true);
      break;
    case cmd::PointerAction::Held:
      if (!input.PointerHeld()) return Outcome::Fail("the pointer is not down: 'input pointer X Y down' presses it");
      input.SetPointer(at, true);
      break;
    case cmd::PointerAction::Up: input.SetPointer(at, false); break;
  }
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Enter& c) {
  std::string error;
  GameObject* volume = Resolve(c.volume, &error);
  if (!volume) return Outcome::Fail(error);
  Collider* trigger = nullptr;
  for (Collider* col : volume->GetComponents<Collider>())
    if (col->isTrigger && (!trigger || (col->Participates() && !trigger->Participates()))) trigger = col;
  if (!trigger) return Outcome::Fail(volume->Path() + " has no trigger collider");
  if (!trigger->Participates())
    return Outcome::Fail(fmt::format("the trigger of {} is switched off: {}", volume->Path(),
                                     trigger->Enabled() ? Where(*volume) : std::string("its collider is disabled")));
  GameObject* who = nullptr;
  if (!c.who.empty()) {
    who = Resolve(c.who, &error);
    if (!who) return Outcome::Fail(error);
  } else {
    who = world_->FindWithTag("Player");
    if (!who) return Outcome::Fail("no shown object tagged \"Player\" to move");
  }
  // WHO's own collider, or else the first one below it, is what enters the volume.
  Collider* body = nullptr;
  std::vector<GameObject*> stack{who};
  while (!body && !stack.empty()) {
    GameObject* next = stack.back();
    stack.pop_back();
    for (Collider* col : next->GetComponents<Collider>())
      if (!body && col->Participates() && !col->isTrigger) body = col;
    for (auto it = next->Children().rbegin(); it != next->Children().rend(); ++it) stack.push_back(*it);
  }
  if (!body) return Outcome::Fail(fmt::format("{} has no enabled collider: it would not enter anything", Where(*who)));
  const glm::vec3 offset = body->WorldCenter() - who->Position();
  who->SetPosition(trigger->WorldCenter() - offset);
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Move& c) {
  std::string error;
  GameObject* o = Resolve(c.object, &error);
  if (!o) return Outcome::Fail(error);
  GameObject* target = Resolve(c.target, &error);
  if (!target) return Outcome::Fail(error);
  o->PlaceAt(*target);
  return Outcome::Ok();
}

namespace {
bool BoundsOverlap(const ColliderShape& a, const ColliderShape& b) {
  for (int i = 0; i < 3; ++i)
    if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) return false;
  return true;
}
}  // namespace

Outcome Session::Run(const cmd::Drive& c) {
  std::string error;
  GameObject* target = Resolve(c.target, &error);
  if (!target) return Outcome::Fail(error);
  auto* car = world_->FindComponent<CarController>();
  if (!car) return Outcome::Fail(fmt::format("no shown car (CarController) in scene \"{}\"", world_->SceneName()));
  Collider* trigger = nullptr;
  for (Collider* col : target->GetComponents<Collider>())
    if (col->isTrigger && col->Participates()) trigger = col;
  ComponentRef carRef(car);
  ObjectRef targetRef(target);
  const std::string targetPath = target->Path();
  // Whether the car touches the target now (its own collider, even when a volume
  // has just put the car away).
  const auto touches = [&] {
    GameObject* t = targetRef.Get();
    Collider* body = nullptr;
    for (Collider* col : car->gameObject().GetComponents<Collider>())
      if (!col->isTrigger) body = col;
    if (!t || !body) return false;
    if (trigger) return BoundsOverlap(body->WorldShape(), trigger->WorldShape());
    const glm::vec3 d = t->Position() - body->WorldCenter();
    return glm::length(glm::vec2(d.x, d.z)) < 2.0f;
  };
  // A volume that took the car in goes off, or puts the car away (out of the car,
  // the end of a level): both mean the car got there.
  const auto arrived = [&] {
    GameObject* t = targetRef.Get();
    if (!t || !t->ActiveInHierarchy()) return true;
    return touches();
  };
  constexpr float kCruise = 40.0f;  // km/h: quick, yet the car turns in the route's streets
  const std::int64_t frames = FramesFor(c.limit);
  bool reached = arrived();
  for (std::int64_t i = 0; i < frames && !reached; ++i) {
    GameObject& body = car->gameObject();
    const glm::vec3 aim = (trigger ? trigger->WorldCenter() : target->Position()) - body.Position();
    const glm::vec3 forward = body.Forward();
    const float angle = std::atan2(forward.x * aim.z - forward.z * aim.x, forward.x * aim.x + forward.z * aim.z);
    // A positive angle: the target lies to the left; a steer of 1 turns right.
    car->SetSteer(std::clamp(-angle / 0.5f, -1.0f, 1.0f));
    car->SetThrottle(car->speed() > kCruise ? 0.0f : 1.0f);
    car->SetBrake(0.0f);
    StepFrame();
    if (!carRef.Get()) return Outcome::Fail("the car was destroyed before it reached " + targetPath);
    if (!car->gameObject().ActiveInHierarchy()) {
      if (arrived()) break;
      return Outcome::Fail("the car was put away before it reached " + targetPath);
    }
    reached = arrived();
  }
  // Foot off the throttle and on the brake, as a driver does on arrival (held until
  // the next drive or dashboard input).
  car->SetThrottle(0.0f);
  car->SetSteer(0.0f);
  car->SetBrake(1.0f);
  if (!reached && car->gameObject().ActiveInHierarchy()) {
    const glm::vec3 d = target->Position() - car->gameObject().Position();
    return Outcome::Fail(
        fmt::format("the car did not reach {} within {} s (still {:.1f} m away)", targetPath, c.limit, glm::length(d)));
  }
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Aim& c) {
  std::string error;
  GameObject* target = Resolve(c.object, &error);
  if (!target) return Outcome::Fail(error);
  Camera* camera = Camera::Main(*world_);
  if (!camera) return Outcome::Fail(fmt::format("no shown main camera in scene \"{}\"", world_->SceneName()));
  glm::vec3 at = target->Position();
  for (Collider* col : target->GetComponents<Collider>())
    if (col->Participates() && !col->isTrigger) at = col->WorldCenter();
  const glm::vec3 from = camera->gameObject().Position();
  if (glm::length(at - from) < 1e-4f) return Outcome::Fail("the camera is at " + target->Path() + ": nowhere to aim");
  // Forward is +Z: the rotation that turns +Z onto the line of sight.
  camera->gameObject().SetRotation(glm::quatLookAtLH(glm::normalize(at - from), glm::vec3(0, 1, 0)));
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Fire& /*c*/) {
  auto* set = world_->FindComponent<WeaponSet>();
  if (!set) return Outcome::Fail(fmt::format("no shown weapon set in scene \"{}\"", world_->SceneName()));
  if (set->fireButton.empty()) return Outcome::Fail("the weapon set has no fire button");
  if (!set->CurrentWeapon()) return Outcome::Fail("no weapon in hand: " + Where(set->gameObject()));
  auto& input = world_->Service<TouchInput>();
  // Pressed for one frame and let go for one, so that the next 'fire' is a new press.
  input.SetButton(set->fireButton, true);
  StepFrame();
  input.SetButton(set->fireButton, false);
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Kill& c) {
  std::string error;
  GameObject* o = Resolve(c.object, &error);
  if (!o) return Outcome::Fail(error);
  Component* npc = ComponentNamed(*o, "NpcDamage");
  if (!npc) {
    // The enemy's hit points may sit on a child (its model) of the object named.
    std::vector<GameObject*> stack(o->Children().rbegin(), o->Children().rend());
    while (!npc && !stack.empty()) {
      GameObject* next = stack.back();
      stack.pop_back();
      npc = ComponentNamed(*next, "NpcDamage");
      for (auto it = next->Children().rbegin(); it != next->Children().rend(); ++it) stack.push_back(*it);
    }
  }
  if (!npc) {
    // A fist fighter that the package's damage does not reach dies only by its own
    // hits, and no kill counter sees that death: killing it here would count nothing.
    if (o->tag != "Player" && ComponentNamed(*o, "HealthManager_AA"))
      return Outcome::Fail(fmt::format(
          "{} is a fist fighter without NpcDamage: the first-person weapons cannot reach it and no kill "
          "counter would see its death; its hit boxes hurt it ('call {} HealthManager_AA.OnHit N' takes N hit points)",
          o->Path(), QuoteArgument(o->Path())));
    return Outcome::Fail(o->Path() + " is no enemy: no NpcDamage on it or below it");
  }
  GameObject& enemy = npc->gameObject();
  if (!enemy.ActiveInHierarchy())
    return Outcome::Fail(fmt::format("refused: {}: a player could not shoot it", Where(enemy)));
  if (FieldText(*npc, "dead") == "true") return Outcome::Fail(enemy.Path() + " is already dead");
  // A fighter felled by its own hits is dead to the fighters while the package
  // still counts its hit points: the weapons would kill and count it a second time.
  Component* fighter = ComponentNamed(enemy, "FightingPed_AA");
  if (fighter && FieldText(*fighter, "dead") == "true")
    return Outcome::Fail(enemy.Path() + " is already dead (FightingPed_AA.dead): its own hits felled it");
  const MethodInfo* damage = MethodNamed(*npc, "ApplyDamage");
  if (!damage || damage->arg != ArgKind::Float) return Outcome::Fail("NpcDamage has no ApplyDamage(number)");
  const double hitPoints = ParseNumber(FieldText(*npc, "hitPoints")).value_or(0.0);
  ComponentRef ref(npc);
  ComponentRef fighterRef(fighter);
  const bool police = FieldText(*npc, "MyPolice") == "true";
  world_->Invoke(*npc, *damage, static_cast<float>(hitPoints > 0 ? hitPoints : 1.0));
  StepFrame();
  if (Component* after = ref.Get(); after && FieldText(*after, "dead") != "true")
    return Outcome::Fail(fmt::format("{} did not die (hit points now {}): the game refused the damage",
                                     after->gameObject().Path(), FieldText(*after, "hitPoints")));
  // A police fighter dies the fighter's way, through the game's hook.
  if (Component* f = fighterRef.Get(); f && police && FieldText(*f, "dead") != "true")
    return Outcome::Fail(fmt::format("{} died for the package but not as a fighter (FightingPed_AA.dead is false)",
                                     f->gameObject().Path()));
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Hurt& c) {
  const ClassInfo* cls = ClassRegistry::Global().Find("FPSPlayer");
  Component* player = cls ? world_->FindComponent(*cls, false) : nullptr;
  if (!player) return Outcome::Fail(fmt::format("no shown FPSPlayer in scene \"{}\"", world_->SceneName()));
  const MethodInfo* damage = MethodNamed(*player, "ApplyDamage");
  if (!damage || damage->arg != ArgKind::Float) return Outcome::Fail("FPSPlayer has no ApplyDamage(number)");
  world_->Invoke(*player, *damage, static_cast<float>(c.damage));
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::Run(const cmd::Spawn& c) {
  if (world_->SceneName().empty()) return Outcome::Fail("no scene is loaded");
  GameObject* original = world_->FindTemplate(c.name);
  if (!original) {
    std::vector<std::string> names;
    for (const GameObject* t : world_->Templates()) names.push_back(t->name);
    const auto quotedList = [](const std::vector<std::string>& list) {
      std::string out;
      for (const std::string& n : list) out += (out.empty() ? "" : ", ") + Quoted(n);
      return out;
    };
    const std::vector<std::string> near = NearestNames(c.name, names);
    std::string message = fmt::format("no template \"{}\" in scene \"{}\"", c.name, world_->SceneName());
    if (names.empty()) message += " (it has no templates)";
    else if (!near.empty()) message += " (nearest: " + quotedList(near) + ")";
    else message += " (templates: " + quotedList(names) + ")";
    if (world_->FindPath("/" + c.name)) message += "; /" + c.name + " is an object of the scene, not a template";
    return Outcome::Fail(message);
  }
  GameObject* copy = nullptr;
  if (!c.placement.empty()) {
    std::string error;
    GameObject* at = Resolve(c.placement, &error);
    if (!at) return Outcome::Fail(error);
    copy = &world_->Instantiate(*original, *at);
  } else {
    const glm::vec3 at(static_cast<float>(c.point[0]), static_cast<float>(c.point[1]), static_cast<float>(c.point[2]));
    copy = &world_->Instantiate(*original, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  if (options_.trace) Emit("spawn", copy->Path());
  StepFrame();
  return Outcome::Ok();
}

}  // namespace cb
