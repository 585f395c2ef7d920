#pragma once
// An animation controller. The headless runtime plays no poses: it keeps the
// parameters, the current state of layer 0 with the time spent in it, the timed
// states that hand over to another state when their length is over, the state
// entries driven by triggers and parameters, and the animation events that call
// named methods a given time after their state starts.
//
// Animators advance once per frame by the frame's scaled time, in the world's
// frame work after every OnFrame (the `Animator::Updater` service), so parameters
// set in OnFrame are seen in the same frame, and a frozen time scale freezes them.
//
// Scene form:
//   - class: Animator
//     defaultState: Idle
//     states:
//       - {name: Idle}                                   # endless
//       - {name: Hit1, length: 1.2, when: hitnumber, equals: 1, from: [Idle]}
//       - {name: Dead, trigger: Dead}                    # from any state
//       - {name: Wave, length: 2, next: Idle}
//     events:
//       - {state: Wave, time: 0.5, call: {target: /Events, call: StoneBreak.Stonesss}}
//       - {state: Wave, time: 1.5, method: Stonesss}    # on this object's components
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reflect/FieldTraits.h"
#include "platform/reflect/Wiring.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/WorldService.h"
#include "platform/scene/AssetNames.h"

namespace cb {

struct AnimatorState {
  std::string name;
  float length = 0.0f;            // seconds; 0: endless
  std::string next;               // entered when the length is over; empty: the default state
  std::string trigger;            // entered when this trigger is set (which consumes it)
  std::string when;               // entered when this parameter equals `equals`
  float equals = 0.0f;            // a bool compares as 0 or 1, an integer as a whole number
  std::vector<std::string> from;  // the states those entries may leave; empty: any
};

struct AnimatorEvent {
  std::string state;
  float time = 0.0f;   // seconds after the state starts
  Wiring call;         // a wired call, or
  std::string method;  // a method called on every component of the animator's object that has it
};

class Animator : public Component {
  CB_COMPONENT(Animator)
 public:
  Avatar avatar;
  std::string defaultState;  // empty: the first declared state
  std::vector<AnimatorState> states;
  std::vector<AnimatorEvent> events;
  float speed = 1.0f;  // playback speed of the state clock

  // Parameters share one namespace, as in the engine; an unset one reads 0/false.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  // A trigger stays set until a state entry consumes it or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;

  // Enters the state now (its clock starts at 0). A controller that declares
  // states reports an unknown name as a scene-data fault and stays where it is; one
  // that declares none takes any name as an endless state.
  void Play(std::string_view stateName);
  // The current state of layer 0 (the default state before the animator first runs).
  const std::string& CurrentState() const;
  bool IsInState(std::string_view name) const { return CurrentState() == name; }
  // Seconds of (speed-scaled) time since the current state started.
  double StateTime() const { return elapsed_; }
  const std::string& DefaultState() const;
  const AnimatorState* FindState(std::string_view name) const;

  // Moves the clock on by `seconds` of scaled time: state entries, events, timed
  // states. The updater calls it every frame; tests may call it directly.
  void Advance(double seconds);

  // Enabling (or activating) restarts the controller in its default state; the
  // parameters keep their values.
  void OnActivated() override;

  // The frame work that advances every running animator.
  class Updater : public WorldService {
   public:
    using WorldService::WorldService;
    void Add(Animator& animator);
    void Frame(double delta) override;
    void SceneUnloaded() override { animators_.clear(); }

   private:
    std::vector<Ref<Animator>> animators_;
  };

  static void Describe(ClassBuilder<Animator>& b);

 private:
  enum class ParamKind { Float, Bool, Int, Trigger };
  struct Param {
    ParamKind kind = ParamKind::Float;
    float value = 0.0f;
  };
  const Param* FindParam(std::string_view name) const;
  Param& ParamFor(std::string_view name, ParamKind kind);
  void Enter(const std::string& name);
  bool EnterByParameters();
  bool EntryAllowed(const AnimatorState& state) const;
  void FireDue();
  void FireEvent(const AnimatorEvent& event);

  std::vector<std::pair<std::string, Param>> params_;
  std::string current_;
  bool started_ = false;
  bool restartPending_ = false;  // enabled or activated: the default state starts at the next frame
  double elapsed_ = 0.0;
  std::uint64_t entry_ = 0;  // counts state entries: an event handler may change state
  std::vector<bool> fired_;  // events already fired in this entry of the state
  bool queued_ = false;      // known to the updater
  friend class Updater;
};

namespace field_detail {
void CheckKeys(const SceneValue& v, FieldParseContext& ctx, std::initializer_list<std::string_view> keys,
               std::string_view what);
}  // namespace field_detail

template <>
struct FieldTraits<AnimatorState> {
  static std::string TypeName() { return "a state {name, length, next, trigger, when, equals, from}"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx);
  static void Assign(AnimatorState& m, const FieldValue& v, const LinkTable& links);
  static void Copy(AnimatorState& d, const AnimatorState& s, const CloneMap&) { d = s; }
  static std::string Format(const AnimatorState& m);
};

template <>
struct FieldTraits<AnimatorEvent> {
  static std::string TypeName() { return "an event {state, time, call: {target, call, arg} or method}"; }
  static FieldValue Parse(const SceneValue& v, FieldParseContext& ctx);
  static void Assign(AnimatorEvent& m, const FieldValue& v, const LinkTable& links);
  static void Copy(AnimatorEvent& d, const AnimatorEvent& s, const CloneMap& map) {
    d = s;
    FieldTraits<Wiring>::Copy(d.call, s.call, map);
  }
  static std::string Format(const AnimatorEvent& m);
};

}  // namespace cb
