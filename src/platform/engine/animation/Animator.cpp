/*
 * Plays named states on a clock, without touching any pose, and calls methods at set times within
 * them. Game code sets parameters or calls Play; once per frame the updater runs Advance, which
 * tests the entry conditions, moves the clock, fires due events and hands over to the next state
 * at the end of a timed one. Event handlers may re-enter the animator, so an entry counter tells
 * the running code when to stop. The last part reads states and events from scene data in two
 * steps, Parse to a plain list and Assign by position.
 */
#include "platform/engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(Animator)

void Animator::Describe(ClassBuilder<Animator>& b) {
  b.Field("avatar", &Animator::avatar)
      .Field("defaultState", &Animator::defaultState)
      .Field("states", &Animator::states)
      .Field("events", &Animator::events)
      .Field("speed", &Animator::speed);
  b.Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Play", &Animator::Play);
}

// --- parameters --------------------------------------------------------------

// A controller has a handful of parameters, set and read by name every frame: a
// look through a short list beats hashing the name.
const Animator::Param* Animator::FindParam(std::string_view name) const {
  for (const auto& [key, param] : params_)
    if (key == name) return &param;
  return nullptr;
}

Animator::Param& Animator::ParamFor(std::string_view name, ParamKind kind) {
  auto it = std::find_if(params_.begin(), params_.end(), [&](const auto& entry) { return entry.first == name; });
  Param& p = it != params_.end() ? it->second : params_.emplace_back(std::string(name), Param{}).second;
  // The latest setter decides the kind: a name set with SetTrigger and then SetBool is a bool, and
  // GetTrigger then returns false for it.
  p.kind = kind;
  return p;
}

void Animator::SetFloat(std::string_view name, float value) { ParamFor(name, ParamKind::Float).value = value; }
float Animator::GetFloat(std::string_view name) const {
  const Param* p = FindParam(name);
  return p ? p->value : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
  ParamFor(name, ParamKind::Bool).value = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
  const Param* p = FindParam(name);
  return p && p->value != 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
  ParamFor(name, ParamKind::Int).value = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
  const Param* p = FindParam(name);
  // All kinds share one float value, so a float parameter of 2.6 reads as 3. Integers are exact up
  // to 16777216.
  return p ? static_cast<int>(std::lround(p->value)) : 0;
}
void Animator::SetTrigger(std::string_view name) { ParamFor(name, ParamKind::Trigger).value = 1.0f; }
void Animator::ResetTrigger(std::string_view name) { ParamFor(name, ParamKind::Trigger).value = 0.0f; }
bool Animator::GetTrigger(std::string_view name) const {
  const Param* p = FindParam(name);
  return p && p->kind == ParamKind::Trigger && p->value != 0.0f;
}

// --- states ------------------------------------------------------------------

const std::string& Animator::DefaultState() const {
  // Without a named default the first declared state serves; with no states at all the name is
  // empty.
  if (defaultState.empty() && !states.empty()) return states.front().name;
  return defaultState;
}

const AnimatorState* Animator::FindState(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

// While a restart is pending, current_ still holds the state from before deactivation, so the
// default that will be entered is reported instead.
const std::string& Animator::CurrentState() const { return started_ && !restartPending_ ? current_ : DefaultState(); }

void Animator::Enter(const std::string& name) {
  current_ = name;
  started_ = true;
  // A Play between activation and the first frame cancels the pending restart, so Advance does not
  // replace it with the default state.
  restartPending_ = false;
  elapsed_ = 0.0;
  // Counts entries rather than comparing names, so that callers also notice a state entered again
  // from itself. Events at time 0 are not fired here; Advance does that.
  ++entry_;
  fired_.assign(events.size(), false);
}

void Animator::Play(std::string_view stateName) {
  // With no states declared any name is accepted: the animator then only keeps the name and its
  // clock, and events for that name still fire.
  if (!states.empty() && !FindState(stateName)) {
    world().ReportFault(fmt::format("animator on {}: no state '{}'", gameObject().Path(), stateName));
    return;
  }
  Enter(std::string(stateName));
}

// The restart waits for the first frame: code that adds an animator sets its
// states after OnActivated has run.
void Animator::OnActivated() {
  restartPending_ = true;
  world().Service<Updater>().Add(*this);
}

bool Animator::EntryAllowed(const AnimatorState& state) const {
  if (state.from.empty()) return true;
  return std::find(state.from.begin(), state.from.end(), current_) != state.from.end();
}

// The first declared state whose entry holds is entered; a trigger entry may
// restart its own state, a parameter entry does not (it would restart every frame).
bool Animator::EnterByParameters() {
  // Every test must hold and none has an effect: the one that fails most often, the
  // parameter's, goes first and the list of states left goes last.
  for (const auto& s : states) {
    // States with neither condition are entered only through Play, as another state's next or as
    // the default.
    if (s.trigger.empty() && s.when.empty()) continue;
    if (!s.trigger.empty() && !GetTrigger(s.trigger)) continue;
    if (!s.when.empty()) {
      // This also stops a state that has both a trigger and a parameter from restarting itself.
      if (s.name == current_) continue;
      const Param* p = FindParam(s.when);
      // A parameter that was never set counts as 0, so a state waiting for 0 can be entered before
      // anyone sets it.
      const float value = p ? p->value : 0.0f;
      const bool whole = p && p->kind == ParamKind::Int;
      // Integer parameters are compared as whole numbers, the other kinds exactly; a bool is
      // stored as 1 or 0 and matches those values.
      if (whole ? std::lround(value) != std::lround(s.equals) : value != s.equals) continue;
    }
    if (!EntryAllowed(s)) continue;
    // The trigger is used up only on entry. If the parameter or the from list blocks the state, it
    // stays set and can take effect in a later frame.
    if (!s.trigger.empty()) ResetTrigger(s.trigger);
    const std::string name = s.name;  // Enter may not outlive `s` if states change
    Enter(name);
    return true;
  }
  return false;
}

// --- the clock and events ----------------------------------------------------

void Animator::Advance(double seconds) {
  if (!IsActiveAndEnabled()) return;
  if (!started_ || restartPending_) Enter(DefaultState());
  // Conditions are tested once per frame, before time moves, so states handed over to later in
  // this call do not test them until the next frame.
  EnterByParameters();
  const std::uint64_t entry = entry_;
  FireDue();  // events at time 0 of a state entered since the last frame
  // If a handler entered another state or switched the animator off, the frame ends here, and the
  // new state's clock starts with the next frame.
  if (entry_ != entry || !IsActiveAndEnabled()) return;

  // Negative speed counts as 0: the clock can stand still but not run backwards.
  double remaining = std::max(0.0, seconds * static_cast<double>(speed));
  // A bound on hand-overs per frame keeps a chain of very short states from
  // spinning; the rest of the time is dropped.
  for (int handovers = 0; handovers < 64; ++handovers) {
    const AnimatorState* state = FindState(current_);
    const double length = state ? state->length : 0.0;
    // A length of 0, or a name with no declared state, is endless: the clock just runs on and its
    // events fire as they come due.
    if (length <= 0.0 || elapsed_ + remaining < length) {
      elapsed_ += remaining;
      FireDue();
      return;
    }
    // Time left over goes to the next state: at 0.9 s of a 1 s state, a step of 0.25 s leaves 0.15
    // s for it.
    remaining -= length - elapsed_;
    // Stopping exactly at the end lets events timed there fire before the hand-over. Events timed
    // beyond a timed state's length are not reached.
    elapsed_ = length;
    // Copied before the events fire, because a handler may change the states and leave the pointer
    // invalid.
    const std::string next = state->next.empty() ? DefaultState() : state->next;
    const std::uint64_t before = entry_;
    FireDue();
    if (entry_ != before || !IsActiveAndEnabled()) return;  // an event moved or stopped the animator
    Enter(next);
    FireDue();
    // Enter raised the counter by one; a larger difference means an event at time 0 has already
    // moved the animator on.
    if (entry_ != before + 1 || !IsActiveAndEnabled()) return;
  }
}

void Animator::FireDue() {
  // Events added since the state was entered get a cleared flag and can still fire during it.
  if (fired_.size() != events.size()) fired_.resize(events.size(), false);
  std::vector<std::size_t> due;
  // The small tolerance keeps an event from slipping a frame when summed frame steps land just
  // under its time.
  for (std::size_t i = 0; i < events.size(); ++i)
    if (!fired_[i] && events[i].state == current_ && events[i].time <= elapsed_ + 1e-9) due.push_back(i);
  // Events are called in order of time, even when one long frame covers several; those with equal
  // times keep their declared order.
  std::stable_sort(due.begin(), due.end(),
                   [this](std::size_t a, std::size_t b) { return events[a].time < events[b].time; });
  const std::uint64_t entry = entry_;
  for (std::size_t i : due) {
    // Marked before the call, so a handler that fails does not get the same event again next
    // frame.
    fired_[i] = true;
    const AnimatorEvent event = events[i];  // the handler may change the list
    FireEvent(event);
    // The remaining events belong to the state that was left, so they are dropped.
    if (entry_ != entry || !IsActiveAndEnabled()) return;
  }
}

void Animator::FireEvent(const AnimatorEvent& event) {
  // A wired call takes precedence over a method name.
  if (event.call.method) {
    event.call.Invoke();
    return;
  }
  if (event.method.empty()) return;
  // Like the engine, every component of the object that has the method gets it.
  std::vector<ComponentRef> receivers;
  // Receivers are gathered before any is called, since a handler may add or remove components. One
  // that is gone by its turn is skipped.
  for (const auto& c : gameObject().Components())
    if (c->Class().FindMethod(event.method)) receivers.emplace_back(c.get());
  if (receivers.empty()) {
    world().ReportFault(fmt::format("animation event '{}' of state '{}': no component on {} has that method",
                                    event.method, event.state, gameObject().Path()));
    return;
  }
  for (const auto& r : receivers)
    if (Component* c = r.Get()) world().InvokeByName(*c, event.method);
}

// --- the updater -------------------------------------------------------------

void Animator::Updater::Add(Animator& animator) {
  // The flag keeps an animator that is switched off and on within a frame from being listed, and
  // so advanced, twice.
  if (animator.queued_) return;
  animator.queued_ = true;
  animators_.emplace_back(&animator);
}

void Animator::Updater::Frame(double delta) {
  // Animators activated by an event handler join at the next frame.
  const std::size_t count = animators_.size();
  for (std::size_t i = 0; i < count && i < animators_.size(); ++i)
    if (Animator* a = animators_[i].Get()) world_.Guarded(*a, "animation", [&] { a->Advance(delta); });
  // Inactive animators leave the list after the frame, and clearing their flag lets OnActivated
  // add them again. Destroyed ones are simply dropped.
  std::erase_if(animators_, [](const Ref<Animator>& r) {
    Animator* a = r.Get();
    if (a && a->IsActiveAndEnabled()) return false;
    if (a) a->queued_ = false;
    return true;
  });
}

// --- scene form --------------------------------------------------------------

namespace field_detail {
void CheckKeys(const SceneValue& v, FieldParseContext& ctx, std::initializer_list<std::string_view> keys,
               std::string_view what) {
  if (!v.IsMap()) ctx.Fail(v, fmt::format("expected {}", what));
  // Unknown keys are errors, so a misspelt 'length' is reported instead of silently giving an
  // endless state.
  for (const auto& [key, value] : v.entries) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    std::string known;
    for (auto k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
    ctx.Fail(value, fmt::format("unknown key '{}' in {} (expected {})", key, what, known));
  }
}
}  // namespace field_detail

namespace {
std::string OptionalString(const SceneValue& v, std::string_view key, FieldParseContext& ctx) {
  const SceneValue* s = v.Find(key);
  return s ? field_detail::ParseString(*s, ctx) : std::string();
}
}  // namespace

FieldValue FieldTraits<AnimatorState>::Parse(const SceneValue& v, FieldParseContext& ctx) {
  field_detail::CheckKeys(v, ctx, {"name", "length", "next", "trigger", "when", "equals", "from"}, "a state");
  const SceneValue* name = v.Find("name");
  // Fail must not return: the next line uses the pointer just checked, and later checks rely on
  // the same.
  if (!name) ctx.Fail(v, "a state needs a 'name'");
  std::string stateName = field_detail::ParseString(*name, ctx);
  if (stateName.empty()) ctx.Fail(*name, "a state needs a name");
  double length = 0.0;
  if (const SceneValue* l = v.Find("length")) {
    length = field_detail::ParseNumber(*l, ctx);
    if (length < 0.0) ctx.Fail(*l, "a state's length is 0 (endless) or more");
  }
  const SceneValue* when = v.Find("when");
  const SceneValue* equals = v.Find("equals");
  if (equals && !when) ctx.Fail(*equals, "'equals' needs 'when' (a parameter name)");
  double target = 1.0;  // `when: flag` alone means the flag is true
  if (equals) {
    // Gives the same 1 and 0 that SetBool stores, so that the exact comparison in
    // EnterByParameters works.
    if (equals->IsScalar() && (equals->scalar == "true" || equals->scalar == "false"))
      target = equals->scalar == "true" ? 1.0 : 0.0;
    else target = field_detail::ParseNumber(*equals, ctx);
  }
  FieldValue::List from;
  if (const SceneValue* f = v.Find("from")) {
    if (!f->IsList()) ctx.Fail(*f, "'from' is a list of state names");
    for (const auto& item : f->items) from.push_back(field_detail::ParseString(item, ctx));
  }
  // Moved in, not copied as an initializer list would.
  FieldValue::List out;
  // The order of these seven values is a contract with Assign, which reads them by position: name,
  // length, next, trigger, when, equals, from. Change both together.
  out.reserve(7);
  out.emplace_back(std::move(stateName));
  out.emplace_back(length);
  out.emplace_back(OptionalString(v, "next", ctx));
  out.emplace_back(OptionalString(v, "trigger", ctx));
  out.emplace_back(when ? field_detail::ParseString(*when, ctx) : std::string());
  out.emplace_back(target);
  out.emplace_back(std::move(from));
  return out;
}

void FieldTraits<AnimatorState>::Assign(AnimatorState& m, const FieldValue& v, const LinkTable&) {
  const auto& p = v.As<FieldValue::List>();
  m.name = p[0].As<std::string>();
  m.length = static_cast<float>(p[1].As<double>());
  m.next = p[2].As<std::string>();
  m.trigger = p[3].As<std::string>();
  m.when = p[4].As<std::string>();
  m.equals = static_cast<float>(p[5].As<double>());
  const auto& from = p[6].As<FieldValue::List>();
  m.from.clear();
  m.from.reserve(from.size());
  for (const auto& f : from) m.from.push_back(f.As<std::string>());
}

std::string FieldTraits<AnimatorState>::Format(const AnimatorState& m) {
  // A 2 s state Hit with no next and the trigger hurt reads {Hit 2s -> default on hurt}; an
  // endless state shows neither length nor successor.
  std::string out = "{" + m.name;
  if (m.length > 0) out += " " + field_detail::FormatNumber(m.length) + "s -> " + (m.next.empty() ? "default" : m.next);
  if (!m.trigger.empty()) out += " on " + m.trigger;
  if (!m.when.empty()) out += " when " + m.when + "=" + field_detail::FormatNumber(m.equals);
  return out + "}";
}

FieldValue FieldTraits<AnimatorEvent>::Parse(const SceneValue& v, FieldParseContext& ctx) {
  field_detail::CheckKeys(v, ctx, {"state", "time", "call", "method"}, "an animation event");
  const SceneValue* state = v.Find("state");
  if (!state) ctx.Fail(v, "an animation event needs a 'state'");
  double time = 0.0;
  if (const SceneValue* t = v.Find("time")) {
    time = field_detail::ParseNumber(*t, ctx);
    if (time < 0.0) ctx.Fail(*t, "an event's time is 0 or more");
  }
  const SceneValue* call = v.Find("call");
  const SceneValue* method = v.Find("method");
  // True when both are given or both are missing, so exactly one must be present.
  if (!call == !method) ctx.Fail(v, "an animation event needs either a 'call' or a 'method'");
  FieldValue wiring;
  std::string methodName;
  if (call) wiring = field_detail::ParseWiring(*call, ctx);
  if (method) {
    methodName = field_detail::ParseString(*method, ctx);
    if (methodName.empty()) ctx.Fail(*method, "an event's method needs a name");
  }
  return FieldValue::List{field_detail::ParseString(*state, ctx), time, wiring, methodName};
}

void FieldTraits<AnimatorEvent>::Assign(AnimatorEvent& m, const FieldValue& v, const LinkTable& links) {
  const auto& p = v.As<FieldValue::List>();
  m.state = p[0].As<std::string>();
  m.time = static_cast<float>(p[1].As<double>());
  // Cleared first, because a call left from an earlier assignment would win over the method name
  // in FireEvent. The parsed wiring is null when the event names a method.
  m.call = Wiring{};
  if (!p[2].IsNull()) field_detail::AssignWiring(m.call, p[2], links);
  m.method = p[3].As<std::string>();
}

std::string FieldTraits<AnimatorEvent>::Format(const AnimatorEvent& m) {
  return "{" + m.state + " at " + field_detail::FormatNumber(m.time) +
         "s: " + (m.call.method ? FieldTraits<Wiring>::Format(m.call) : m.method) + "}";
}

}  // namespace cb
