#include "runner/Session.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "game/GameDamageHooks.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/runtime/ClassWideValues.h"
#include "platform/engine/physics/Collider.h"
#include "platform/reflect/FieldTraits.h"
#include "platform/store/ProgressStore.h"
#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/runtime/World.h"

#if __has_include("platform/engine/input/TouchInput.h")
#include "platform/engine/input/TouchInput.h"
#define CB_RUNNER_HAS_TOUCH 1
#endif

namespace cb {

std::string JsonQuote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20)
          out += fmt::format("\\u{:04x}", c);
        else
          out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The first component on the object whose class is, or derives from, the named one.
// By name, so that the runner reads the stand-ins' fields through their class
// descriptions.
Component* ComponentNamed(const GameObject& object, std::string_view className) {
  for (const auto& c : object.Components())
    for (const ClassInfo* cls = &c->Class(); cls; cls = cls->base)
      if (cls->name == className) return c.get();
  return nullptr;
}

std::string FieldText(const Component& c, std::string_view field) {
  const FieldInfo* f = c.Class().FindField(field);
  return f ? f->ops->Format(f->Address(c)) : std::string();
}

const MethodInfo* MethodNamed(const Component& c, std::string_view name) { return c.Class().FindMethod(name); }

bool NumbersClose(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// A field shown by its class description against the value a script expects:
// the same text, or the same number.
bool ValuesMatch(const std::string& found, const std::string& expected) {
  if (found == expected) return true;
  auto a = ParseNumber(found);
  auto b = ParseNumber(expected);
  return a && b && NumbersClose(*a, *b, 1e-4 * std::max(1.0, std::fabs(*b)));
}

bool ArgsMatch(const MethodArg& a, const MethodArg& b) {
  if (a.index() != b.index()) return false;
  if (a.index() == 2) return NumbersClose(std::get<float>(a), std::get<float>(b), 1e-6);
  return a == b;
}

// A played clip is traced as its name, possibly followed by where it played.
bool SoundMatches(std::string_view traced, std::string_view clip) {
  if (traced == clip) return true;
  return traced.size() > clip.size() && traced.substr(0, clip.size()) == clip &&
         std::string_view(" :(@").find(traced[clip.size()]) != std::string_view::npos;
}

std::string DescribeWiring(const Wiring& w) {
  const GameObject* target = w.target.Get();
  return w.Describe() + " on " + (target ? target->Path() : std::string("(gone)"));
}

// Records every object and component a field's copy operation visits: the targets
// of a reference field, in order, whatever the field's type.
class ReferenceSpy final : public CloneMap {
 public:
  mutable std::vector<GameObject*> seen;
  GameObject* Map(GameObject* original) const override {
    seen.push_back(original);
    return original;
  }
  Component* Map(Component* original) const override {
    seen.push_back(original ? &original->gameObject() : nullptr);
    return original;
  }
};

}  // namespace

Session::Session(SessionOptions options, std::ostream& out) : options_(std::move(options)), sink_(out), out_(&out) {
  if (!(options_.fps > 0)) options_.fps = 60.0;
  WorldOptions wo;
  wo.scenes = options_.scenes;
  wo.store = options_.store;
  wo.seed = options_.seed;
  world_ = std::make_unique<World>(std::move(wo));
  GameDamageHooks::InstallInto(*world_);
  world_->SetTraceSink([this](const TraceEvent& e) { OnEvent(e); });
}

Session::~Session() {
  world_->SetTraceSink(nullptr);
  world_.reset();
}

double Session::SimulatedSeconds() const { return world_->Time().unscaledTime; }
std::uint64_t Session::Frames() const { return world_->FrameCount(); }

std::string Session::FormatLine(std::string_view kind, std::string_view text) const {
  const double time = world_->Time().unscaledTime;
  if (options_.format == OutputFormat::Jsonl) {
    return fmt::format("{{\"file\":{},\"line\":{},\"frame\":{},\"time\":{:.3f},\"kind\":{},\"text\":{}}}",
                       JsonQuote(options_.file), line_, world_->FrameCount(), time, JsonQuote(kind),
                       JsonQuote(text));
  }
  if (kind == "command") return fmt::format("[{:8.3f}s] > {}", time, text);
  if (kind == "note") return fmt::format("[{:8.3f}s] ## {}", time, text);
  return fmt::format("[{:8.3f}s] {} {}", time, kind, text);
}

void Session::Emit(std::string_view kind, std::string_view text) { sink_ << FormatLine(kind, text) << '\n'; }

void Session::OnEvent(const TraceEvent& e) {
  switch (e.kind) {
    case TraceKind::Log: logs_.push_back(e.text); break;
    case TraceKind::Url: urls_.push_back(e.text); break;
    case TraceKind::Sound: sounds_.push_back(e.text); break;
    case TraceKind::Fault: faults_.push_back(e.text); break;
    default: break;
  }
  if (options_.trace) Emit(TraceKindName(e.kind), e.text);
}

void Session::StepFrame() { world_->Step(1.0 / options_.fps); }

void Session::RunFrames(std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) StepFrame();
}

std::int64_t Session::FramesFor(double seconds) const {
  return static_cast<std::int64_t>(std::ceil(seconds * options_.fps - 1e-9));
}

Outcome Session::Finish(Outcome outcome) {
  if (faults_.empty()) return outcome;
  std::string message = outcome.ok ? std::string() : outcome.message + "; ";
  message += faults_.size() == 1 ? "scene-data fault: " : fmt::format("{} scene-data faults: ", faults_.size());
  for (std::size_t i = 0; i < faults_.size(); ++i) message += (i ? " | " : "") + faults_[i];
  faults_.clear();
  return Outcome{false, true, std::move(message)};
}

Outcome Session::Execute(const Command& c) {
  line_ = c.line;
  faults_.clear();
  if (options_.trace && c.verb == Verb::Note) {
    Emit("note", c.text);
    return Outcome::Ok();
  }
  if (options_.trace && c.verb != Verb::Trace) Emit("command", c.text);
  // In JSON lines every line is an object: what an inspection command prints
  // becomes one "output" line per printed line.
  const bool inspection = c.verb == Verb::Help || c.verb == Verb::Tree || c.verb == Verb::Show ||
                          c.verb == Verb::Store || c.verb == Verb::Buttons;
  std::ostringstream captured;
  if (inspection && options_.format == OutputFormat::Jsonl) out_ = &captured;
  Outcome outcome;
  try {
    switch (c.verb) {
      case Verb::Note: break;
      case Verb::Scene: outcome = DoScene(c); break;
      case Verb::Press: outcome = DoPress(c); break;
      case Verb::Tap: outcome = DoTap(c); break;
      case Verb::Call: outcome = DoCall(c); break;
      case Verb::Wait: RunFrames(FramesFor(c.seconds)); break;
      case Verb::WaitUntil: outcome = DoWaitUntil(c); break;
      case Verb::Frames: RunFrames(c.frames); break;
      case Verb::Set: world_->Store().WriteInt(c.key, c.value); break;
      case Verb::InputButton:
      case Verb::InputAxis:
      case Verb::InputPointer: outcome = DoInput(c); break;
      case Verb::Enter: outcome = DoEnter(c); break;
      case Verb::Move: outcome = DoMove(c); break;
      case Verb::Kill: outcome = DoKill(c); break;
      case Verb::Hurt: outcome = DoHurt(c); break;
      case Verb::Expect: outcome = DoExpect(c); break;
      case Verb::Help: *out_ << HelpText(c.args.empty() ? std::string_view() : c.args[0]); break;
      case Verb::Tree: DoTree(c); break;
      case Verb::Show: outcome = DoShow(c); break;
      case Verb::Store: DoStore(); break;
      case Verb::Buttons: DoButtons(); break;
      case Verb::Trace: options_.trace = c.down; break;
      case Verb::History:
      case Verb::Quit: break;  // the console handles these
    }
  } catch (const std::exception& e) {
    outcome = Outcome::Fail(e.what());
  }
  if (out_ != &sink_) {
    out_ = &sink_;
    std::istringstream lines(captured.str());
    for (std::string line; std::getline(lines, line);) Emit("output", line);
  }
  return Finish(std::move(outcome));
}

// ---------------------------------------------------------------------------
// Object names

Component* Session::FirstComponent(const ClassInfo& cls) const {
  if (Component* c = world_->FindComponent(cls, false)) return c;
  return world_->FindComponent(cls, true);
}

GameObject* Session::Resolve(std::string_view name, std::string* error) const {
  std::string scratch;
  std::string& err = error ? *error : scratch;
  if (name.empty()) {
    err = "an empty object name";
    return nullptr;
  }
  if (world_->SceneName().empty() && world_->Roots().empty()) {
    err = fmt::format("no scene is loaded (looking for {})", name);
    return nullptr;
  }
  if (name.front() == '/' || name.front() == '$') return ResolvePath(name, &err);
  if (name.front() == '@') return ResolveAt(name, &err);
  for (GameObject* o : world_->AllObjects())
    if (o->name == name) return o;
  err = fmt::format("no object named '{}' in scene \"{}\"", name, world_->SceneName());
  return nullptr;
}

GameObject* Session::ResolvePath(std::string_view path, std::string* error) const {
  const bool isTemplate = path.front() == '$';
  const std::vector<GameObject*>* level = isTemplate ? &world_->Templates() : &world_->Roots();
  std::string_view rest = path.substr(1);
  std::string walked = isTemplate ? "$" : "/";
  GameObject* found = nullptr;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    found = nullptr;
    for (GameObject* o : *level)
      if (o->name == segment) {
        found = o;
        break;
      }
    if (!found) {
      std::vector<std::string> names;
      for (GameObject* o : *level) names.push_back(o->name);
      std::string have;
      for (std::size_t i = 0; i < names.size() && i < 12; ++i) have += (i ? ", " : "") + Quoted(names[i]);
      if (names.size() > 12) have += ", ...";
      const bool top = walked.size() <= 1;
      const std::string where = !top         ? walked.substr(0, walked.size() - 1)
                                : isTemplate ? std::string("the scene")
                                             : fmt::format("scene \"{}\"", world_->SceneName());
      *error = fmt::format("no object {}: {} has no {} named '{}'{}", path, where,
                           !top ? "child" : isTemplate ? "template" : "root object", segment,
                           names.empty() ? std::string() : " (there: " + have + ")");
      return nullptr;
    }
    if (slash == std::string_view::npos) return found;
    walked += std::string(segment) + "/";
    rest.remove_prefix(slash + 1);
    level = &found->Children();
  }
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
  if (at.field.empty()) return &c->gameObject();
  const FieldInfo* field = c->Class().FindField(at.field);
  if (!field) {
    *error = fmt::format("{}: class {} has no field '{}'", name, c->Class().name, at.field);
    return nullptr;
  }
  const std::string type = field->ops->TypeName();
  const bool list = type.rfind("a list of", 0) == 0;
  if (list && !at.index) {
    *error = fmt::format("{}: the field is a list; name an entry, {}[0]", name, name);
    return nullptr;
  }
  if (!list && at.index) {
    *error = fmt::format("{}: the field is not a list ({})", name, type);
    return nullptr;
  }
  std::unique_ptr<Component> scratch = c->Class().create ? c->Class().create() : nullptr;
  if (!scratch) {
    *error = fmt::format("{}: cannot read the field of an abstract class", name);
    return nullptr;
  }
  ReferenceSpy spy;
  field->ops->Copy(field->access(*scratch), field->Address(*c), spy);
  const std::size_t index = at.index.value_or(0);
  if (spy.seen.empty() && !list) {
    *error = fmt::format("{}: the field refers to no object (it is {})", name, type);
    return nullptr;
  }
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

std::string Session::Where(const GameObject& o) const {
  if (o.ActiveInHierarchy()) return o.Path() + " (shown)";
  if (!o.ActiveSelf()) return o.Path() + " (inactive)";
  for (const GameObject* p = o.Parent(); p; p = p->Parent())
    if (!p->ActiveSelf()) return fmt::format("{} (hidden: {} is inactive)", o.Path(), p->Path());
  return o.Path() + " (hidden)";
}

std::string Session::WhyNotPressable(const GameObject& o) const {
  const Button* button = o.GetComponent<Button>();
  if (!button) return o.Path() + " has no Button";
  if (button->Pressable()) return {};
  // The button decides; what follows only says why a player could not press it.
  if (!o.ActiveInHierarchy()) return Where(o) + ": a player cannot see it";
  if (!button->Enabled()) return o.Path() + ": its Button is disabled";
  if (!button->interactable) return o.Path() + ": its Button is not interactable";
  for (const GameObject* p = &o; p; p = p->Parent())
    if (const Canvas* canvas = p->GetComponent<Canvas>(); canvas && !canvas->Enabled())
      return fmt::format("{}: its canvas {} is switched off", o.Path(), p->Path());
  return o.Path() + ": its Button cannot be pressed";
}

// ---------------------------------------------------------------------------
// Commands

Outcome Session::DoScene(const Command& c) {
  const SceneLibrary* lib = world_->Scenes();
  if (!lib) return Outcome::Fail("no scene directory");
  if (!lib->Has(c.key)) {
    std::string names;
    for (const std::string& n : lib->Names()) names += (names.empty() ? "" : ", ") + Quoted(n);
    return Outcome::Fail(fmt::format("no scene \"{}\" in the build list (scenes: {})", c.key, names));
  }
  try {
    lib->Get(c.key);
  } catch (const SceneFileError& e) {
    return Outcome{false, true, e.what()};
  }
  if (!world_->LoadSceneNow(c.key)) return Outcome::Fail(fmt::format("scene \"{}\" did not load", c.key));
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::DoPress(const Command& c) {
  std::string error;
  GameObject* o = Resolve(c.object, &error);
  if (!o) return Outcome::Fail(error);
  if (std::string why = WhyNotPressable(*o); !why.empty()) return Outcome::Fail("refused: " + why);
  o->GetComponent<Button>()->Press();
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::DoTap(const Command& c) {
  std::vector<std::string> otherArgs;
  std::vector<std::string> unpressable;
  for (GameObject* o : world_->AllObjects()) {
    for (Button* b : o->GetComponents<Button>()) {
      bool callsWithArg = false;
      for (const Wiring& w : b->onClick) {
        if (!w.Calls(c.cls->name, c.method->name)) continue;
        if (ArgsMatch(w.arg, *c.arg))
          callsWithArg = true;
        else
          otherArgs.push_back(FormatArg(w.arg));
      }
      if (!callsWithArg) continue;
      const std::string why = WhyNotPressable(*o);
      if (!why.empty() || !b->Pressable()) {
        unpressable.push_back(why.empty() ? o->Path() + ": another Button on it cannot be pressed" : why);
        continue;
      }
      if (options_.trace) Emit("press", o->Path());
      b->Press();
      StepFrame();
      return Outcome::Ok();
    }
  }
  std::string message = fmt::format("no button a player could press calls {}.{}{}", c.cls->name, c.method->name,
                                    c.arg->index() ? " " + FormatArg(*c.arg) : std::string());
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

Outcome Session::DoCall(const Command& c) {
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
  const MethodInfo* method = MethodNamed(*target, c.method->name);
  world_->Invoke(*target, method ? *method : *c.method, c.arg.value_or(MethodArg{}));
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::DoWaitUntil(const Command& c) {
  const std::int64_t limit = FramesFor(c.seconds);
  Check check = Evaluate(c.condition);
  for (std::int64_t i = 0; !check.holds && i < limit; ++i) {
    StepFrame();
    check = Evaluate(c.condition);
  }
  Consume(c.condition);
  if (check.holds) return Outcome::Ok();
  return Outcome::Fail(fmt::format("not within {} s: {}{}", FieldTraits<float>::Format(static_cast<float>(c.seconds)),
                                   check.error ? "" : "found ", check.found));
}

Outcome Session::DoInput(const Command& c) {
#ifdef CB_RUNNER_HAS_TOUCH
  TouchInput& input = world_->Service<TouchInput>();
  switch (c.verb) {
    case Verb::InputButton: input.SetButton(c.key, c.down); break;
    case Verb::InputAxis: input.SetAxis(c.key, static_cast<float>(c.seconds)); break;
    default: input.SetPointer(glm::vec2(c.x, c.y), c.down); break;
  }
  return Outcome::Ok();
#else
  (void)c;
  return Outcome::Fail("the touch controls are not built into this program");
#endif
}

Outcome Session::DoEnter(const Command& c) {
  std::string error;
  GameObject* volume = Resolve(c.object, &error);
  if (!volume) return Outcome::Fail(error);
  Collider* trigger = nullptr;
  for (Collider* col : volume->GetComponents<Collider>())
    if (col->isTrigger && (!trigger || (col->Participates() && !trigger->Participates()))) trigger = col;
  if (!trigger) return Outcome::Fail(volume->Path() + " has no trigger collider");
  if (!trigger->Participates())
    return Outcome::Fail(fmt::format("the trigger of {} is switched off: {}", volume->Path(),
                                     trigger->Enabled() ? Where(*volume) : std::string("its collider is disabled")));
  GameObject* who = nullptr;
  if (!c.other.empty()) {
    who = Resolve(c.other, &error);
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

Outcome Session::DoMove(const Command& c) {
  std::string error;
  GameObject* o = Resolve(c.object, &error);
  if (!o) return Outcome::Fail(error);
  GameObject* target = Resolve(c.other, &error);
  if (!target) return Outcome::Fail(error);
  o->PlaceAt(*target);
  return Outcome::Ok();
}

Outcome Session::DoKill(const Command& c) {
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
  if (!npc) return Outcome::Fail(o->Path() + " is no enemy: no NpcDamage on it or below it");
  if (FieldText(*npc, "dead") == "true") return Outcome::Fail(npc->gameObject().Path() + " is already dead");
  const MethodInfo* damage = MethodNamed(*npc, "ApplyDamage");
  if (!damage || damage->arg != ArgKind::Float) return Outcome::Fail("NpcDamage has no ApplyDamage(number)");
  const double hitPoints = ParseNumber(FieldText(*npc, "hitPoints")).value_or(0.0);
  ComponentRef ref(npc);
  world_->Invoke(*npc, *damage, static_cast<float>(hitPoints > 0 ? hitPoints : 1.0));
  StepFrame();
  if (Component* after = ref.Get(); after && FieldText(*after, "dead") != "true")
    return Outcome::Fail(fmt::format("{} did not die (hit points now {}): the game refused the damage",
                                     after->gameObject().Path(), FieldText(*after, "hitPoints")));
  return Outcome::Ok();
}

Outcome Session::DoHurt(const Command& c) {
  const ClassInfo* cls = ClassRegistry::Global().Find("FPSPlayer");
  Component* player = cls ? world_->FindComponent(*cls, false) : nullptr;
  if (!player) return Outcome::Fail(fmt::format("no shown FPSPlayer in scene \"{}\"", world_->SceneName()));
  const MethodInfo* damage = MethodNamed(*player, "ApplyDamage");
  if (!damage || damage->arg != ArgKind::Float) return Outcome::Fail("FPSPlayer has no ApplyDamage(number)");
  world_->Invoke(*player, *damage, static_cast<float>(c.seconds));
  StepFrame();
  return Outcome::Ok();
}

Outcome Session::DoExpect(const Command& c) {
  const Check check = Evaluate(c.condition);
  Consume(c.condition);
  if (check.holds) return Outcome::Ok();
  return Outcome::Fail(check.error ? check.found : "found " + check.found);
}

// ---------------------------------------------------------------------------
// Conditions

Session::Check Session::Evaluate(const Condition& c) const {
  Check check = EvaluatePlain(c);
  if (c.negate && !check.error) check.holds = !check.holds;
  return check;
}

void Session::Consume(const Condition& c) {
  switch (c.kind) {
    case ConditionKind::Log: logMark_ = logs_.size(); break;
    case ConditionKind::Url: urlMark_ = urls_.size(); break;
    case ConditionKind::Sound: soundMark_ = sounds_.size(); break;
    default: break;
  }
}

Session::Check Session::EvaluatePlain(const Condition& c) const {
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
    if (c.kind == ConditionKind::Exists) {
      r.holds = o != nullptr;
      r.found = o ? Where(*o) : error;
      return r;
    }
    if (!o) return fail(error);
  }
  auto seen = [](const std::vector<std::string>& list, std::size_t mark, std::string_view what, auto&& match) {
    Check k;
    for (std::size_t i = mark; i < list.size(); ++i)
      if (match(list[i])) {
        k.holds = true;
        k.found = Quoted(list[i]);
        return k;
      }
    if (list.size() == mark) {
      k.found = fmt::format("no {} since the last expect {}", what, what);
    } else {
      k.found = fmt::format("only {} since the last expect {}: ", list.size() - mark, what);
      const std::size_t from = list.size() - mark > 5 ? list.size() - 5 : mark;
      for (std::size_t i = from; i < list.size(); ++i) k.found += (i > from ? ", " : "") + Quoted(list[i]);
    }
    return k;
  };
  switch (c.kind) {
    case ConditionKind::Scene:
      r.holds = world_->SceneName() == c.text;
      r.found = world_->SceneName().empty() ? "no scene loaded" : "scene " + Quoted(world_->SceneName());
      return r;
    case ConditionKind::Store: {
      const std::int32_t v = world_->Store().ReadInt(c.text);
      r.holds = v == c.value;
      r.found = fmt::format("{} = {}", c.text, v);
      return r;
    }
    case ConditionKind::Active:
    case ConditionKind::Inactive:
      r.holds = o->ActiveSelf() == (c.kind == ConditionKind::Active);
      r.found = Where(*o);
      return r;
    case ConditionKind::Shown:
    case ConditionKind::Hidden:
      r.holds = o->ActiveInHierarchy() == (c.kind == ConditionKind::Shown);
      r.found = Where(*o);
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
      r.holds = NumbersClose(ParseNumber(value).value_or(-1e9), c.number, 0.001);
      r.found = "fill " + value;
      return r;
    }
    case ConditionKind::Field: {
      const Component* comp = nullptr;
      if (namesObject) {
        comp = o->GetComponent(*c.cls);
        if (!comp) return fail(fmt::format("{} has no {}", o->Path(), c.cls->name));
      } else if (c.cls && c.field) {
        comp = FirstComponent(*c.cls);
      }
      std::string value;
      if (comp) {
        value = FieldText(*comp, c.field->name);
      } else if (const ClassWideValues::Reader* reader = ClassWideValues::Find(c.fieldName)) {
        value = (*reader)();
      } else {
        return fail(fmt::format("no {} component in scene \"{}\"", c.cls ? c.cls->name : c.fieldName,
                                world_->SceneName()));
      }
      r.holds = ValuesMatch(value, c.text);
      r.found = c.fieldName + " = " + (value.empty() ? "\"\"" : value);
      return r;
    }
    case ConditionKind::Log:
      return seen(logs_, logMark_, "log", [&](const std::string& s) { return s.find(c.text) != std::string::npos; });
    case ConditionKind::Url:
      return seen(urls_, urlMark_, "url", [&](const std::string& s) { return s.find(c.text) != std::string::npos; });
    case ConditionKind::Sound:
      return seen(sounds_, soundMark_, "sound", [&](const std::string& s) { return SoundMatches(s, c.text); });
  }
  return r;
}

// ---------------------------------------------------------------------------
// Inspection

void Session::DoTree(const Command& c) {
  auto line = [&](const GameObject& o, int depth) {
    std::string components;
    for (const auto& comp : o.Components())
      components += (components.empty() ? "" : ", ") + comp->Class().name + (comp->Enabled() ? "" : " (disabled)");
    std::size_t hidden = 0;
    for (const GameObject* child : o.Children()) hidden += child->ActiveSelf() ? 0 : 1;
    *out_ << std::string(2 * depth, ' ') << (depth == 0 ? o.Path() : o.name);
    if (!components.empty()) *out_ << "  [" << components << "]";
    if (hidden) *out_ << "  (+" << hidden << " inactive)";
    *out_ << '\n';
  };
  auto walk = [&](auto&& self, const GameObject& o, int depth) -> void {
    line(o, depth);
    for (const GameObject* child : o.Children())
      if (child->ActiveInHierarchy()) self(self, *child, depth + 1);
  };
  if (!c.object.empty()) {
    std::string error;
    GameObject* o = Resolve(c.object, &error);
    if (!o) {
      *out_ << error << '\n';
      return;
    }
    walk(walk, *o, 0);
    return;
  }
  if (world_->SceneName().empty()) *out_ << "no scene loaded\n";
  std::size_t hidden = 0;
  for (const GameObject* root : world_->Roots()) {
    if (root->ActiveSelf())
      walk(walk, *root, 0);
    else
      ++hidden;
  }
  if (hidden) *out_ << "(+" << hidden << " inactive root objects)\n";
}

Outcome Session::DoShow(const Command& c) {
  std::string error;
  GameObject* o = Resolve(c.object, &error);
  if (!o) return Outcome::Fail(error);
  *out_ << Where(*o) << "  tag " << o->tag << "  layer " << o->layer << '\n';
  *out_ << "  position " << FieldTraits<glm::vec3>::Format(o->Position()) << "  rotation "
       << FieldTraits<glm::quat>::Format(o->Rotation()) << '\n';
  for (const auto& comp : o->Components()) {
    *out_ << "  " << comp->Class().name << (comp->Enabled() ? "" : " (disabled)") << '\n';
    for (const FieldInfo& f : comp->Class().fields)
      *out_ << "    " << f.name << " = " << f.ops->Format(f.Address(*comp)) << '\n';
  }
  if (!o->Children().empty()) {
    *out_ << "  children:";
    for (const GameObject* child : o->Children()) *out_ << ' ' << QuoteArgument(child->name) << (child->ActiveSelf() ? "" : " (inactive)");
    *out_ << '\n';
  }
  return Outcome::Ok();
}

void Session::DoStore() {
  const auto all = world_->Store().All();
  if (all.empty()) *out_ << "(the store is empty)\n";
  for (const auto& [key, value] : all) *out_ << QuoteArgument(key) << " = " << value << '\n';
}

void Session::DoButtons() {
  std::size_t count = 0;
  for (GameObject* o : world_->AllObjects()) {
    if (!o->ActiveInHierarchy() || !WhyNotPressable(*o).empty()) continue;
    for (const Button* b : o->GetComponents<Button>()) {
      if (!b->Pressable()) continue;
      ++count;
      *out_ << QuoteArgument(o->Path()) << ':';
      if (b->onClick.empty()) *out_ << " (no wiring)";
      for (std::size_t i = 0; i < b->onClick.size(); ++i) *out_ << (i ? ";" : "") << ' ' << DescribeWiring(b->onClick[i]);
      *out_ << '\n';
    }
  }
  if (count == 0) *out_ << "(no button a player could press)\n";
}

}  // namespace cb
