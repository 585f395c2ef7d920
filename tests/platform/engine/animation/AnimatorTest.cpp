/*
 * Checks the Animator's state machine: timed states, events on a state's timeline, triggers, entry
 * by parameter value, and reading all of this from scene files. Make builds an animator with an
 * AnimProbe beside it. A test then sets states, events or parameters, moves time with Run in 0.1 s
 * frames, and reads the current state, the probe's notes or the faults caught by the trace sink.
 * Play switches state at once, while triggers, parameter entries and events need a World::Step to
 * take effect. The last suite feeds faulty scene text to ParseScene and checks the error message.
 */
#include "platform/engine/animation/Animator.h"

#include <gtest/gtest.h>

#include "platform/TempScenes.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneParser.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

// Notes each animation event it receives, with the state time it arrived at.
class AnimProbe : public Component {
  CB_COMPONENT(AnimProbe)
 public:
  std::vector<std::string> got;
  // Grows only when an Animator sits on the same object. Without one, got has entries that have no
  // matching time here.
  std::vector<double> at;
  int total = 0;
  void Hit() { Note("Hit"); }
  void Add(int n) {
    total += n;
    Note("Add");
  }
  // Notes itself before calling Play, so the recorded time belongs to the state being left. Needs
  // an Animator on the same object.
  void LeaveState() {
    Note("LeaveState");
    GetComponent<Animator>()->Play("Idle");
  }
  void Note(const std::string& what) {
    got.push_back(what);
    if (auto* a = GetComponent<Animator>()) at.push_back(a->StateTime());
  }
  static void Describe(ClassBuilder<AnimProbe>& b);
};
CB_DEFINE_COMPONENT(AnimProbe)

void AnimProbe::Describe(ClassBuilder<AnimProbe>& b) {
  b.Method("Hit", &AnimProbe::Hit).Method("Add", &AnimProbe::Add).Method("LeaveState", &AnimProbe::LeaveState);
}

constexpr double kAnimatorFrame = 0.1;

AnimatorState State(std::string name, float length = 0.0f) {
  AnimatorState s;
  s.name = std::move(name);
  s.length = length;
  return s;
}
AnimatorState TriggerState(std::string name, float length, std::string trigger, std::vector<std::string> from = {}) {
  AnimatorState s = State(std::move(name), length);
  s.trigger = std::move(trigger);
  s.from = std::move(from);
  return s;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scene files name the class as text, so it has to be in the registry before a scene that uses
    // it is parsed.
    ClassRegistry::Global().Add<AnimProbe>();
    world.SetTraceSink([this](const TraceEvent& e) {
      if (e.kind == TraceKind::Fault) faults.push_back(e.text);
    });
  }
  // An animator with the states Idle (default, endless), Wave (2 s, back to the
  // default) and Swing (endless), and a probe beside it.
  Animator& Make(GameObject& o) {
    auto& a = o.AddComponent<Animator>();
    a.defaultState = "Idle";
    a.states = {State("Idle"), State("Wave", 2.0f), State("Swing")};
    // Points at the probe from the latest Make call. Probes that a test adds to other objects are
    // not reachable through it.
    probe = &o.AddComponent<AnimProbe>();
    return a;
  }
  AnimatorEvent MethodEvent(std::string state, float time, std::string method) {
    AnimatorEvent e;
    e.state = std::move(state);
    e.time = time;
    e.method = std::move(method);
    return e;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(kAnimatorFrame);
  }
  World world;
  AnimProbe* probe = nullptr;
  std::vector<std::string> faults;
};

TEST_F(AnimatorTest, ParametersKeepTheirValuesAndUnsetOnesReadZero) {
  auto& a = Make(world.CreateObject("A"));
  a.SetFloat("speed", 0.5f);
  a.SetBool("canPunch", true);
  a.SetInteger("hitnumber", 3);
  EXPECT_FLOAT_EQ(a.GetFloat("speed"), 0.5f);
  EXPECT_TRUE(a.GetBool("canPunch"));
  EXPECT_EQ(a.GetInteger("hitnumber"), 3);
  EXPECT_EQ(a.GetInteger("missing"), 0);
  EXPECT_FALSE(a.GetBool("missing"));
  a.SetTrigger("Dead");
  EXPECT_TRUE(a.GetTrigger("Dead"));
  a.ResetTrigger("Dead");
  EXPECT_FALSE(a.GetTrigger("Dead"));
}

TEST_F(AnimatorTest, TimedStateReturnsToTheDefaultWhenItsLengthIsOver) {
  auto& a = Make(world.CreateObject("A"));
  EXPECT_EQ(a.CurrentState(), "Idle");
  a.Play("Wave");
  EXPECT_TRUE(a.IsInState("Wave"));
  Run(19);  // 1.9 s
  EXPECT_TRUE(a.IsInState("Wave"));
  // The 20th frame brings the state to 20 x 0.1 = 2.0 s, its full length.
  Run(1);
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_NEAR(a.StateTime(), 0.0, 1e-6) << "the time past the end carries into the next state";
}

TEST_F(AnimatorTest, TimedStateGoesToItsNextStateAndFrozenTimeHoldsIt) {
  auto& a = Make(world.CreateObject("A"));
  // Index 1 is Wave in the list built by Make. A next state takes the place of the return to the
  // default.
  a.states[1].next = "Swing";
  a.Play("Wave");
  world.SetTimeScale(0.0f);
  // At normal speed these 50 frames would be 5 s, well past Wave's 2 s.
  Run(50);
  EXPECT_TRUE(a.IsInState("Wave")) << "the animator runs on scaled time";
  world.SetTimeScale(1.0f);
  Run(21);
  EXPECT_TRUE(a.IsInState("Swing"));
}

TEST_F(AnimatorTest, PlayOfAnUnknownStateIsAFaultAndChangesNothing) {
  auto& a = Make(world.CreateObject("A"));
  // Leaves the default state first, so that staying put can be told apart from falling back to
  // Idle.
  a.Play("Swing");
  a.Play("Nope");
  EXPECT_TRUE(a.IsInState("Swing"));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("Nope"), std::string::npos);
}

TEST_F(AnimatorTest, ControllerWithoutDeclaredStatesTakesAnyName) {
  // Built without Make, because this test needs an empty state list.
  auto& a = world.CreateObject("A").AddComponent<Animator>();
  a.Play("OpenDoor");
  Run(30);
  EXPECT_TRUE(a.IsInState("OpenDoor"));
  EXPECT_TRUE(faults.empty());
}

TEST_F(AnimatorTest, EventCallsItsMethodAtItsTimeAfterTheStateStarts) {
  auto& a = Make(world.CreateObject("A"));
  a.events = {MethodEvent("Wave", 0.5f, "Hit")};
  // Spends 0.3 s in Idle first. After four more frames the world has run 0.7 s but Wave only 0.4
  // s, so an event timed from the world's start would already have fired.
  Run(3);
  a.Play("Wave");
  Run(4);  // 0.4 s into the state
  EXPECT_TRUE(probe->got.empty());
  Run(1);
  ASSERT_EQ(probe->got, std::vector<std::string>{"Hit"});
  EXPECT_NEAR(probe->at[0], 0.5, 1e-6);
  // Wave ends within these 3 s and Idle follows, so only a new entry of Wave can fire its event
  // again.
  Run(30);
  EXPECT_EQ(probe->got.size(), 1u) << "once per entry of the state";
  a.Play("Wave");
  Run(5);
  EXPECT_EQ(probe->got.size(), 2u) << "again at the next entry";
}

TEST_F(AnimatorTest, EventDoesNotFireWhenTheStateWasLeftEarly) {
  auto& a = Make(world.CreateObject("A"));
  a.events = {MethodEvent("Swing", 1.0f, "Hit"), MethodEvent("Wave", 3.0f, "Hit")};
  a.Play("Swing");
  // Leaves Swing at 0.5 s, before its event at 1.0 s. The 2 s in Idle that follow must not bring
  // it up either.
  Run(5);
  a.Play("Idle");
  Run(20);
  a.Play("Wave");  // the event at 3 s lies past the state's 2 s length
  Run(40);
  EXPECT_TRUE(probe->got.empty());
}

TEST_F(AnimatorTest, EventsDueInOneLongFrameFireInTimeOrderAndStopWhenOneLeavesTheState) {
  auto& a = Make(world.CreateObject("A"));
  // Listed in reverse on purpose: the single 1 s step makes all three due, and they must run by
  // time. Hit at 0.1 s comes first, LeaveState at 0.2 s switches to Idle, and the Hit at 0.3 s is
  // dropped with the state it belonged to.
  a.events = {MethodEvent("Swing", 0.3f, "Hit"), MethodEvent("Swing", 0.2f, "LeaveState"),
              MethodEvent("Swing", 0.1f, "Hit")};
  a.Play("Swing");
  world.Step(1.0);
  EXPECT_EQ(probe->got, (std::vector<std::string>{"Hit", "LeaveState"}));
  EXPECT_TRUE(a.IsInState("Idle"));
}

TEST_F(AnimatorTest, EventsOfTheDefaultStateFireAfterATimedStateReturns) {
  auto& a = Make(world.CreateObject("A"));
  a.events = {MethodEvent("Idle", 0.0f, "Hit")};
  Run(1);
  EXPECT_EQ(probe->got.size(), 1u) << "time-0 events fire at the first frame";
  a.Play("Wave");
  // The 20 frames use up Wave's 2 s, and Idle's time-0 event fires within that same run because
  // returning counts as a new entry.
  Run(20);
  EXPECT_EQ(probe->got.size(), 2u);
}

TEST_F(AnimatorTest, WiredEventCallsAnotherObjectsMethodWithItsArgument) {
  auto& a = Make(world.CreateObject("A"));
  auto& other = world.CreateObject("Other").AddComponent<AnimProbe>();
  AnimatorEvent e;
  e.state = "Idle";
  e.time = 0.25f;
  e.call.target = ObjectRef(&other.gameObject());
  e.call.cls = &ClassInfo::Of<AnimProbe>();
  // The method is looked up on the class set just above, so cls has to be assigned first.
  e.call.method = e.call.cls->FindMethod("Add");
  e.call.arg = 4;
  a.events = {e};
  // The event at 0.25 s falls between the second frame and the third. It goes to the wired target,
  // and the probe beside the animator hears nothing.
  Run(3);
  EXPECT_EQ(other.total, 4);
  EXPECT_TRUE(probe->got.empty());
}

TEST_F(AnimatorTest, EventWithoutAReceiverIsAFault) {
  auto& a = Make(world.CreateObject("A"));
  a.events = {MethodEvent("Idle", 0.0f, "Nobody")};
  Run(1);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("Nobody"), std::string::npos);
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndRestartsInItsDefaultStateWhenEnabled) {
  auto& o = world.CreateObject("A");
  auto& a = Make(o);
  a.events = {MethodEvent("Idle", 0.5f, "Hit")};
  a.SetEnabled(false);
  a.SetBool("BackIdle", true);
  // These 2 s would carry a running animator past the event at 0.5 s.
  Run(20);
  EXPECT_TRUE(probe->got.empty());
  a.SetEnabled(true);
  // The event fires after exactly 0.5 s, which shows that Idle's clock started from zero on
  // enabling and did not count the disabled time.
  Run(5);
  EXPECT_EQ(probe->got.size(), 1u);
  EXPECT_TRUE(a.GetBool("BackIdle")) << "parameters survive";
  a.Play("Swing");
  // Switching the whole object off and on restarts the animator just as disabling the component
  // does, so Swing is lost.
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_TRUE(a.IsInState("Idle"));
  a.SetEnabled(true);  // enabling an enabled animator changes nothing
  a.Play("Swing");
  a.SetEnabled(true);
  EXPECT_TRUE(a.IsInState("Swing"));
}

TEST_F(AnimatorTest, TriggerEntersItsStateOnceAndIsConsumed) {
  auto& a = Make(world.CreateObject("A"));
  // With no from list, the state can be entered from Swing as well as from the default state.
  a.states.push_back(TriggerState("Dead", 0.0f, "Dead"));
  a.events = {MethodEvent("Dead", 0.0f, "Hit")};
  a.Play("Swing");
  a.SetTrigger("Dead");
  Run(1);
  EXPECT_TRUE(a.IsInState("Dead"));
  EXPECT_FALSE(a.GetTrigger("Dead"));
  Run(10);
  EXPECT_EQ(probe->got.size(), 1u) << "a consumed trigger does not re-enter the state";
}

TEST_F(AnimatorTest, UnconsumedTriggerWaitsForAStateThatTakesIt) {
  auto& a = Make(world.CreateObject("A"));
  // Only Idle may lead to Hurt, so in Swing the trigger stays set instead of being consumed or
  // lost.
  a.states.push_back(TriggerState("Hurt", 1.0f, "Bodyhit", {"Idle"}));
  a.Play("Swing");
  a.SetTrigger("Bodyhit");
  Run(5);
  EXPECT_TRUE(a.IsInState("Swing"));
  EXPECT_TRUE(a.GetTrigger("Bodyhit"));
  a.Play("Idle");
  Run(1);
  EXPECT_TRUE(a.IsInState("Hurt"));
  EXPECT_FALSE(a.GetTrigger("Bodyhit"));
  // Hurt lasts 1 s, and ten frames take it back to Idle. The trigger was consumed on entry, so it
  // does not start Hurt again.
  Run(10);
  EXPECT_TRUE(a.IsInState("Idle"));
}

TEST_F(AnimatorTest, ParameterEntryFollowsTheValueAndDoesNotRestartItsState) {
  auto& a = Make(world.CreateObject("A"));
  AnimatorState hit = State("Hit1", 1.0f);
  hit.when = "hitnumber";
  hit.equals = 1;
  hit.from = {"Idle"};
  a.states.push_back(hit);
  a.SetInteger("hitnumber", 1);
  // The state is entered at the start of the first frame, so five frames give a state time of 0.5
  // s.
  Run(5);
  EXPECT_TRUE(a.IsInState("Hit1"));
  EXPECT_NEAR(a.StateTime(), 0.5, 1e-6) << "entered at the first frame and not restarted while the value holds";
  // Clearing the value does not cut the state short. It keeps Hit1 from being entered again once
  // Idle returns, at 0.5 + 0.6 = 1.1 s, past its length of 1 s.
  a.SetInteger("hitnumber", 0);
  Run(6);
  EXPECT_TRUE(a.IsInState("Idle"));
}

TEST_F(AnimatorTest, StatesAndEventsAreReadFromSceneFiles) {
  TempScenes scenes;
  scenes.BuildList({"S"});
  scenes.Write("S.yaml", R"(objects:
  - name: Tool
    components:
      - class: Animator
        defaultState: Idle
        states:
          - {name: Idle}
          - {name: Strike, length: 1, trigger: Strike}
          - {name: Down, when: down, equals: true, from: [Idle]}
        events:
          - {state: Strike, time: 0.5, call: {target: /Events, call: AnimProbe.Add, arg: 2}}
          - {state: Strike, time: 0.7, method: Hit}
      - class: AnimProbe
  - name: Events
    components:
      - class: AnimProbe
)");
  MemoryProgressStore store;
  World w({scenes.Library(), &store});
  ASSERT_TRUE(w.LoadSceneNow("S"));
  auto* a = w.FindPath("/Tool")->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->states.size(), 3u);
  EXPECT_FLOAT_EQ(a->states[1].length, 1.0f);
  // The file says true, which is stored as 1 so that one number can be compared with any kind of
  // parameter.
  EXPECT_FLOAT_EQ(a->states[2].equals, 1.0f);
  a->SetTrigger("Strike");
  // Eight frames reach 0.8 s, past both events at 0.5 s and 0.7 s. The first adds 2 on the other
  // object, the second calls Hit on the probe beside the animator.
  for (int i = 0; i < 8; ++i) w.Step(0.1);
  EXPECT_EQ(w.FindPath("/Events")->GetComponent<AnimProbe>()->total, 2);
  EXPECT_EQ(w.FindPath("/Tool")->GetComponent<AnimProbe>()->got, std::vector<std::string>{"Hit"});
  // Brings Strike to 1.1 s, past its length of 1 s. The animator has to be back in Idle here, as
  // Down can be entered only from there.
  for (int i = 0; i < 3; ++i) w.Step(0.1);
  EXPECT_TRUE(a->IsInState("Idle"));
  a->SetBool("down", true);
  w.Step(0.1);
  EXPECT_TRUE(a->IsInState("Down"));
}

TEST_F(AnimatorTest, CopiedEventCallsReachTheCopy) {
  auto& root = world.CreateObject("Root");
  auto& a = Make(root);
  auto& child = world.CreateObject("Child", &root);
  auto& target = child.AddComponent<AnimProbe>();
  AnimatorEvent e;
  e.state = "Idle";
  // Refers to a child of the object being copied. In the copy, the reference has to lead to the
  // copy's own child.
  e.call.target = ObjectRef(&child);
  e.call.cls = &ClassInfo::Of<AnimProbe>();
  e.call.method = e.call.cls->FindMethod("Hit");
  a.events = {e};
  root.SetActive(false);  // only the copy runs
  GameObject& copy = world.Instantiate(root, glm::vec3(0), glm::quat(1, 0, 0, 0));
  // The copy was taken from an inactive object, so it is switched on before it can run.
  copy.SetActive(true);
  Run(1);
  EXPECT_TRUE(target.got.empty());
  EXPECT_EQ(copy.Child(0)->GetComponent<AnimProbe>()->got.size(), 1u);
}

struct BadScene {
  const char* name;
  const char* component;
  const char* message;
};

class AnimatorSceneErrors : public ::testing::TestWithParam<BadScene> {};

TEST_P(AnimatorSceneErrors, AreReportedWithTheirPlace) {
  ClassRegistry::Global().Add<AnimProbe>();
  // The fragment from the case is placed inside the Animator entry, which is why each one is
  // indented by eight spaces. The AnimProbe after it makes the text a complete scene.
  const std::string text = std::string("objects:\n  - name: A\n    components:\n      - class: Animator\n") +
                           GetParam().component + "      - class: AnimProbe\n";
  try {
    ParseScene(text, "Bad", "Bad.yaml");
    FAIL() << "no error";
  } catch (const SceneFileError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    // The message must also give the file name followed by a colon, so that the place can be
    // found.
    EXPECT_NE(std::string(e.what()).find("Bad.yaml:"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorSceneErrors,
    ::testing::Values(
        BadScene{"UnknownStateKey", "        states: [{name: A, lenght: 2}]\n", "unknown key 'lenght'"},
        BadScene{"StateWithoutName", "        states: [{length: 2}]\n", "needs a 'name'"},
        BadScene{"NegativeLength", "        states: [{name: A, length: -1}]\n", "0 (endless) or more"},
        BadScene{"EqualsWithoutWhen", "        states: [{name: A, equals: 1}]\n", "'equals' needs 'when'"},
        BadScene{"EventWithoutTarget", "        events: [{state: A, time: 1}]\n", "either a 'call' or a 'method'"},
        BadScene{"EventWithBoth",
                 "        events: [{state: A, method: Hit, call: {target: /A, call: AnimProbe.Hit}}]\n",
                 "either a 'call' or a 'method'"},
        BadScene{"EventCallsUnknownMethod", "        events: [{state: A, call: {target: /A, call: AnimProbe.Nope}}]\n",
                 "no method 'Nope'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cb::test
