/*
 * Drives a world frame by frame and checks the order in which hooks, scheduled calls and sequences
 * run, what activation, destruction and copying do, how faults are worded and how long per-world
 * values live. Test components append to the shared list behind Calls(), and a trace sink gathers
 * the fault texts. A test typically prepares objects, clears the list, steps the world and
 * compares what was recorded. The last tests add scene files and a progress store, to see what a
 * scene change replaces and what it keeps.
 */
#include "platform/runtime/PerWorld.h"
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/TempScenes.h"
#include "platform/TestComponents.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneData.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

// Fifty such frames make one second at time scale 1, which is what the loop counts below are built
// on.
constexpr double kWorldFrame = 0.02;  // one physics step per frame

// Runs a test's code from inside the world's hooks.
class Scripted : public Component {
  CB_COMPONENT(Scripted)
 public:
  // Either may stay empty; the hooks test for that, because calling an empty std::function throws.
  std::function<void(Scripted&)> onFrame, onDeactivated;
  void OnFrame() override {
    if (onFrame) onFrame(*this);
  }
  // Recorded without a callback, so a test can see that this hook still runs after OnFrame has
  // thrown.
  void OnAfterFrame() override { Calls().push_back("scripted.OnAfterFrame"); }
  void OnDeactivated() override {
    if (onDeactivated) onDeactivated(*this);
  }
  Sequence FailsAfterAFrame();
};
CB_DEFINE_COMPONENT(Scripted)

Sequence Scripted::FailsAfterAFrame() {
  // A sequence runs at once up to its first wait, so without this wait the throw would come out
  // while StartSequence is still running rather than when the world resumes it.
  co_await WaitFrame{};
  throw std::runtime_error("late");
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestComponents();
    // The list is shared by the tests of the process, so entries left by an earlier one must go.
    Calls().clear();
    world.SetTraceSink([this](const TraceEvent& e) {
      if (e.kind == TraceKind::Fault) faults.push_back(e.text);
    });
  }
  Recorder& Add(GameObject& o, const std::string& label) {
    auto& r = o.AddComponent<Recorder>();
    // Set after AddComponent returns. On an active object OnCreated and OnActivated have run by
    // then without the label, which is why tests clear Calls() after adding; on an inactive object
    // those hooks come later and carry it.
    r.label = label;
    return r;
  }
  World world;
  std::vector<std::string> faults;
};

using Strings = std::vector<std::string>;

TEST_F(WorldTest, HooksRunInFrameOrder) {
  auto& o = world.CreateObject("A");
  Add(o, "a");  // created on an active object: OnCreated and OnActivated at once
  Calls().clear();
  world.Step(kWorldFrame);
  EXPECT_EQ(Calls(), (Strings{"a.OnFirstFrame", "a.OnPhysicsStep", "a.OnFrame", "a.OnAfterFrame"}));
  Calls().clear();
  world.Step(kWorldFrame);
  // OnFirstFrame is gone from the second frame, while the other three keep their order.
  EXPECT_EQ(Calls(), (Strings{"a.OnPhysicsStep", "a.OnFrame", "a.OnAfterFrame"}));
}

TEST_F(WorldTest, InactiveObjectIsCreatedAtItsFirstActivation) {
  auto& o = world.CreateObject("A", nullptr, false);
  Add(o, "a");
  world.Step(kWorldFrame);
  EXPECT_TRUE(Calls().empty());
  o.SetActive(true);
  EXPECT_EQ(Calls(), (Strings{"a.OnCreated", "a.OnActivated"}));
  Calls().clear();
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(Calls(), (Strings{"a.OnDeactivated", "a.OnActivated"})) << "OnCreated runs once";
  Calls().clear();
  world.Step(kWorldFrame);
  // Switching the object off and on before any frame has run does not use up OnFirstFrame.
  EXPECT_EQ(Calls().front(), "a.OnFirstFrame");
}

TEST_F(WorldTest, DisabledComponentGetsNoHooksUntilEnabled) {
  auto& o = world.CreateObject("A");
  auto& r = Add(o, "a");
  r.SetEnabled(false);
  Calls().clear();
  world.Step(kWorldFrame);
  EXPECT_TRUE(Calls().empty());
  r.SetEnabled(true);
  world.Step(kWorldFrame);
  // The frame spent disabled did not count as the first one: OnFirstFrame is put off until the
  // component is enabled.
  EXPECT_EQ(Calls(), (Strings{"a.OnActivated", "a.OnFirstFrame", "a.OnPhysicsStep", "a.OnFrame", "a.OnAfterFrame"}));
}

TEST_F(WorldTest, ObjectsAddedDuringAPassWaitForTheNext) {
  auto& parent = world.CreateObject("P");
  Add(parent, "p");
  world.Step(kWorldFrame);
  Calls().clear();
  // Made between frames: its first frame comes before anyone's OnFrame.
  Add(world.CreateObject("Q"), "q");
  world.Step(kWorldFrame);
  // Adding q to an active object has already recorded OnCreated and OnActivated at places 0 and 1.
  // Place 2 is therefore the first entry of the step, ahead of anything from p.
  EXPECT_EQ(Calls()[2], "q.OnFirstFrame");
}

TEST_F(WorldTest, ScheduledCallsFireInOrderAndBothFire) {
  auto& o = world.CreateObject("A");
  auto& r = Add(o, "a");
  world.Step(kWorldFrame);
  r.ScheduleCall("Ping", 0.1);
  r.ScheduleCall("Ping", 0.05);  // later call, earlier due: does not cancel the first
  Calls().clear();
  // Ten frames make 0.2 s, well past both due times.
  for (int i = 0; i < 10; ++i) world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.Ping"), 2);
}

TEST_F(WorldTest, ScheduledCallsRunByDueTimeThenInSchedulingOrder) {
  auto& a = Add(world.CreateObject("A"), "a");
  auto& b = Add(world.CreateObject("B"), "b");
  auto& c = Add(world.CreateObject("C"), "c");
  world.Step(kWorldFrame);
  c.ScheduleCall("Ping", 0.05);
  a.ScheduleCall("Ping", 0.05);
  b.ScheduleCall("Ping", 0.05);
  c.ScheduleCall("Ping", 0.05);
  b.ScheduleCall("Ping", 0.01);  // scheduled last, due first
  a.ScheduleCall("Ping", 0.05);
  Calls().clear();
  world.Step(0.1);  // every call is due in this one pass
  Strings pings;
  for (const std::string& call : Calls())
    if (call.ends_with(".Ping")) pings.push_back(call);
  // The call due at 0.01 s puts b first. The five due at 0.05 s tie and keep the order of
  // scheduling, c, a, b, c, a, which differs from the order in which the objects were made.
  EXPECT_EQ(pings, (Strings{"b.Ping", "c.Ping", "a.Ping", "b.Ping", "c.Ping", "a.Ping"}));
}

TEST_F(WorldTest, ScheduledCallSurvivesDeactivationButNotDestroy) {
  auto& a = world.CreateObject("A");
  auto& ra = Add(a, "a");
  auto& b = world.CreateObject("B");
  auto& rb = Add(b, "b");
  ra.ScheduleCall("Ping", 0.05);
  rb.ScheduleCall("Ping", 0.05);
  a.SetActive(false);
  // Carried out at the end of the first frame, at 0.02 s, and so before the call falls due at 0.05
  // s.
  world.Destroy(b);
  Calls().clear();
  for (int i = 0; i < 5; ++i) world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.Ping"), 1);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "b.Ping"), 0);
}

TEST_F(WorldTest, UnknownMethodNamesAreRejectedWithAClearFault) {
  auto& r = Add(world.CreateObject("A"), "a");
  r.ScheduleCall("Pnig", 1.0);
  // The name is checked when the call is scheduled, not when it falls due, so a misspelt one never
  // enters the queue.
  EXPECT_EQ(world.PendingCallCount(), 0u);
  EXPECT_FALSE(world.InvokeByName(r, "Nope"));
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("Recorder has no method 'Pnig'"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("Recorder has no method 'Nope'"), std::string::npos) << faults[1];
}

TEST_F(WorldTest, MethodsSharingANameArePickedByTheirArgument) {
  auto& r = Add(world.CreateObject("A"), "a");
  const ClassInfo& cls = r.Class();
  const std::string four = "4", word = "four";
  // A null argument asks for the method that takes none. The text "4" reads as a whole number and
  // picks the Int one, while "four" fits neither.
  EXPECT_EQ(cls.FindMethodFor("Ping", nullptr)->arg, ArgKind::None);
  EXPECT_EQ(cls.FindMethodFor("Ping", &four)->arg, ArgKind::Int);
  EXPECT_EQ(cls.FindMethodFor("Ping", &word), nullptr) << "no text overload";
  world.InvokeByName(r, "Ping");
  world.InvokeByName(r, "Ping", 4);
  r.ScheduleCall("Ping", 0.0);
  world.Step(kWorldFrame);
  // One direct call and one scheduled call reach the method without argument; the call with 4 is
  // recorded under its own text and not counted here.
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.Ping"), 2);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.Ping 4"), 1);
  EXPECT_TRUE(faults.empty());
}

TEST_F(WorldTest, TypedScheduledCallsGoByTheRegisteredName) {
  auto& r = Add(world.CreateObject("A"), "a");
  r.ScheduleCall(&Recorder::Ping, 0.05);  // of the two Pings, the one without argument
  r.ScheduleCall("Ping", 0.05);
  // The target was left empty, so this call ends in a fault when it runs, and the fault text
  // proves that the right method was reached.
  r.ScheduleCall(&Recorder::NeedTarget, 0.05);
  EXPECT_EQ(world.PendingCallCount(), 3u);
  Calls().clear();
  for (int i = 0; i < 5; ++i) world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.Ping"), 2);
  EXPECT_EQ(world.PendingCallCount(), 0u);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("field \"target\": reference is empty (in NeedTarget)"), std::string::npos) << faults[0];

  // A hook is no registered method: a bug of ours, not of the scene.
  EXPECT_DEBUG_DEATH(r.ScheduleCall(&Recorder::OnFrame, 0.0), "does not list");
  // In a debug build the statement above dies in a child process. In a release build it runs right
  // here, and it must still leave nothing queued.
  EXPECT_EQ(world.PendingCallCount(), 0u);
}

TEST_F(WorldTest, TimeScaleZeroFreezesCallsWaitsAndPhysicsButNotFrameWaits) {
  auto& r = Add(world.CreateObject("A"), "a");
  world.Step(kWorldFrame);
  r.ScheduleCall("Ping", 0.02);
  r.StartSequence(r.Steps());
  r.StartSequence(r.Frames());
  // Set after the call and both sequences have started, so the freeze has to hold back waits
  // already under way.
  world.SetTimeScale(0.0f);
  Calls().clear();
  for (int i = 0; i < 100; ++i) world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.frame2"), 1);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.Ping"), 0);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.step2"), 0);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.OnPhysicsStep"), 0);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.OnFrame"), 100) << "frames still run";
  world.SetTimeScale(1.0f);
  Calls().clear();
  // 51 frames give 1.02 s. The call needs 0.02 s, and the wait before step2 ends between 0.99 s
  // and 1.01 s, as the next test shows.
  for (int i = 0; i < 51; ++i) world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.Ping"), 1);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.step2"), 1);
}

TEST_F(WorldTest, SequenceWaitsScaledSeconds) {
  auto& r = Add(world.CreateObject("A"), "a");
  r.StartSequence(r.Steps());  // runs at once up to its first wait
  EXPECT_EQ(Calls().back(), "a.step1");
  // Changed while the wait is running: the wait must count the scaled time that passes, not a wake
  // time worked out from the scale at its start.
  world.SetTimeScale(0.5f);
  for (int i = 0; i < 99; ++i) world.Step(kWorldFrame);  // 0.99 s scaled
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.step2"), 0);
  // Two more frames bring the scaled time to 1.01 s, so the result does not hang on how the sum
  // rounds at the exact end of the wait.
  world.Step(kWorldFrame);
  world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.step2"), 1);
}

// A recorder's subclass that declares no hook of its own still gets the inherited
// ones; a class that overrides no frame hook is left out of the frame passes.
class SubRecorder : public Recorder {
  CB_COMPONENT(SubRecorder)
};
CB_DEFINE_COMPONENT(SubRecorder)

class FrameOnly : public Component {
  CB_COMPONENT(FrameOnly)
 public:
  void OnFrame() override { Calls().push_back("frameOnly.OnFrame"); }
};
CB_DEFINE_COMPONENT(FrameOnly)

TEST_F(WorldTest, FrameHooksVisitTheirOverridersInCreationOrder) {
  // frameHooks is a set of bits. The mask limits this check to the frame hooks, whatever other
  // bits the class may have.
  EXPECT_EQ(ClassInfo::Of<Quiet>().frameHooks & kEveryFrameHook, 0);
  EXPECT_EQ(ClassInfo::Of<FrameOnly>().frameHooks, kHookFrame);
  EXPECT_EQ(ClassInfo::Of<SubRecorder>().frameHooks, kEveryFrameHook);
  auto& o = world.CreateObject("A");
  o.AddComponent<FrameOnly>();
  o.AddComponent<Quiet>();
  o.AddComponent<SubRecorder>().label = "sub";
  Add(world.CreateObject("B"), "b");
  // Uses up OnFirstFrame, so that the next frame records nothing but the repeating hooks.
  world.Step(kWorldFrame);
  Calls().clear();
  world.Step(kWorldFrame);
  // One hook is run for all components before the next hook begins; the frame is not run object by
  // object. Within a pass the order is that of creation, also across objects.
  EXPECT_EQ(Calls(), (Strings{"sub.OnPhysicsStep", "b.OnPhysicsStep", "frameOnly.OnFrame", "sub.OnFrame", "b.OnFrame",
                              "sub.OnAfterFrame", "b.OnAfterFrame"}));
}

// A pass decides whether to visit each component when it reaches it, so changes
// made by an earlier hook of the same pass count, and a destroyed neighbour's
// place is taken without disturbing the rest.
TEST_F(WorldTest, AFramePassSeesChangesMadeEarlierInTheSamePass) {
  // Made first, so its OnFrame runs ahead of the others and can change what the same pass finds
  // later.
  auto& a = world.CreateObject("A").AddComponent<Scripted>();
  auto& b = Add(world.CreateObject("B"), "b");
  auto& c = Add(world.CreateObject("C"), "c");
  auto& d = Add(world.CreateObject("D"), "d");
  Add(world.CreateObject("E"), "e");
  world.Step(kWorldFrame);
  d.SetEnabled(false);
  world.Step(kWorldFrame);
  a.onFrame = [&](Scripted&) {
    b.SetEnabled(false);
    c.gameObject().SetActive(false);
    d.SetEnabled(true);
  };
  Calls().clear();
  world.Step(kWorldFrame);
  // The dot is part of the match, so entries for OnFirstFrame and OnAfterFrame are left out.
  const auto frames = [] {
    Strings out;
    for (const std::string& call : Calls())
      if (call.ends_with(".OnFrame")) out.push_back(call);
    return out;
  };
  // b and c were on when the pass began and drop out; d was off and still gets its turn.
  EXPECT_EQ(frames(), (Strings{"d.OnFrame", "e.OnFrame"}));
  a.onFrame = [&](Scripted&) {
    world.Destroy(d.gameObject());
    b.SetEnabled(true);
    c.gameObject().SetActive(true);
  };
  Calls().clear();
  world.Step(kWorldFrame);
  EXPECT_EQ(frames(), (Strings{"b.OnFrame", "c.OnFrame", "d.OnFrame", "e.OnFrame"})) << "d goes at the frame's end";
  // The callback refers to d, which was destroyed at the end of the last frame, so it must not run
  // again.
  a.onFrame = nullptr;
  Calls().clear();
  world.Step(kWorldFrame);
  EXPECT_EQ(frames(), (Strings{"b.OnFrame", "c.OnFrame", "e.OnFrame"}));
}

// Sequences whose waits end in the same frame resume in the order they were
// started, whatever the order of their wake times.
class Waits : public Component {
  CB_COMPONENT(Waits)
 public:
  // The name is taken by value because a coroutine keeps its parameters across waits. A reference
  // would point at the caller's temporary string, gone by the time the sequence resumes.
  Sequence After(std::string name, double seconds) {
    co_await WaitSeconds{seconds};
    Calls().push_back(name);
    co_await WaitFrame{};
    Calls().push_back(name + " again");
  }
  Sequence NextFrame(std::string name) {
    co_await WaitFrame{};
    Calls().push_back(name);
  }
};
CB_DEFINE_COMPONENT(Waits)

TEST_F(WorldTest, SequencesDueInOneFrameResumeInTheOrderTheyStarted) {
  auto& w = world.CreateObject("A").AddComponent<Waits>();
  w.StartSequence(w.After("late", 0.05));
  w.StartSequence(w.NextFrame("frame"));
  w.StartSequence(w.After("early", 0.01));
  w.StartSequence(w.After("now", 0.0));
  // One step of 0.1 s makes all four waits end together, though their wake times run from 0 to
  // 0.05 s.
  world.Step(0.1);
  EXPECT_EQ(Calls(), (Strings{"late", "frame", "early", "now"}));
  Calls().clear();
  auto& x = world.CreateObject("B").AddComponent<Waits>();
  // Even a wait of zero seconds suspends the sequence until a frame, so there is still something
  // to stop on the next line.
  x.StartSequence(x.After("stopped", 0.0));
  x.StopAllSequences();
  world.Step(0.1);
  EXPECT_EQ(Calls(), (Strings{"late again", "early again", "now again"}));
  EXPECT_EQ(world.RunningSequenceCount(), 0u);
}

TEST_F(WorldTest, SequencesEndOnDeactivationAndDoNotResume) {
  auto& parent = world.CreateObject("P");
  auto& child = world.CreateObject("C", &parent);
  auto& r = Add(child, "c");
  r.StartSequence(r.Steps());
  r.StartSequence(r.Steps());  // two of a kind both run
  EXPECT_EQ(world.RunningSequenceCount(), 2u);
  // The sequences belong to the child, whose own flag is untouched; losing activity through the
  // parent is enough to end them, at once and without a frame.
  parent.SetActive(false);  // the child is now inactive in the hierarchy
  EXPECT_EQ(world.RunningSequenceCount(), 0u);
  parent.SetActive(true);
  // 200 frames make 4 s, far beyond the wait before step2, so a sequence that had been merely
  // paused would show.
  for (int i = 0; i < 200; ++i) world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "c.step2"), 0);
}

TEST_F(WorldTest, SequencesEndWithTheirObject) {
  auto& o = world.CreateObject("A");
  auto& r = Add(o, "a");
  r.StartSequence(r.Steps());
  world.Destroy(o);
  // The object is removed at the end of this frame, and its sequence with it.
  world.Step(kWorldFrame);
  EXPECT_EQ(world.RunningSequenceCount(), 0u);
  for (int i = 0; i < 60; ++i) world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.step2"), 0);
}

TEST_F(WorldTest, StopAllSequencesStopsOnlyThatComponent) {
  auto& o = world.CreateObject("A");
  auto& a = Add(o, "a");
  // Both components sit on one object, so stopping by object instead of by component would silence
  // b too.
  auto& b = Add(o, "b");
  a.StartSequence(a.Steps());
  b.StartSequence(b.Steps());
  a.StopAllSequences();
  for (int i = 0; i < 60; ++i) world.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "a.step2"), 0);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "b.step2"), 1);
}

TEST_F(WorldTest, InstantiatedCopyPointsIntoItselfAndKeepsOutsideTargets) {
  auto& outside = world.CreateObject("Outside");
  // Inactive while it is filled, so no hook runs before the labels and references are set.
  auto& tmpl = world.CreateObject("Tmpl", nullptr, false);
  auto& child = world.CreateObject("Child", &tmpl);
  auto& root = Add(tmpl, "root");
  auto& inner = Add(child, "inner");
  // The references cover the cases a copy must tell apart: a child, a component on that child, an
  // object outside the copied tree and the copied root itself.
  root.target = ObjectRef(&child);
  root.peer = Ref<Recorder>(&inner);
  root.list = {ObjectRef(&outside), ObjectRef(&tmpl)};
  root.numbers = {1, 2, 3};
  tmpl.SetLocalPosition({1, 2, 3});

  auto& placement = world.CreateObject("Spawn");
  placement.SetLocalPosition({10, 0, 0});
  // Switched on before the copy is made, so the copy comes up active and its hooks run inside
  // Instantiate.
  tmpl.SetActive(true);
  Calls().clear();
  GameObject& copy = world.Instantiate(tmpl, placement);
  // The labels are already there in OnCreated, so field values are copied before the hooks run.
  // The root gets both of its hooks before the child gets its first.
  EXPECT_EQ(Calls(), (Strings{"root.OnCreated", "root.OnActivated", "inner.OnCreated", "inner.OnActivated"}));
  auto* r = copy.GetComponent<Recorder>();
  ASSERT_NE(r, nullptr);
  ASSERT_NE(&copy, &tmpl);
  EXPECT_EQ(r->target.Get(), copy.Child(0));
  EXPECT_EQ(r->peer.Get(), copy.Child(0)->GetComponent<Recorder>());
  EXPECT_EQ(r->list[0].Get(), &outside);
  EXPECT_EQ(r->list[1].Get(), &copy);
  EXPECT_EQ(r->numbers, (std::vector<int>{1, 2, 3}));
  // The spawn object's position replaces the template's own (1, 2, 3); the two are not added.
  EXPECT_EQ(copy.Position(), glm::vec3(10, 0, 0));
}

TEST_F(WorldTest, HandlesReadEmptyAfterTheEndOfTheFrameThatDestroys) {
  auto& o = world.CreateObject("A");
  auto& r = Add(o, "a");
  ObjectRef object(&o);
  // A handle to a component has to turn empty as well, although it is the object that gets
  // destroyed.
  Ref<Recorder> component(&r);
  world.Destroy(o);
  EXPECT_EQ(object.Get(), &o) << "destroy waits for the end of the frame";
  world.Step(kWorldFrame);
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  // The slot is reused by a new object; the old handle still reads empty.
  auto& fresh = world.CreateObject("B");
  EXPECT_FALSE(object);
  EXPECT_TRUE(ObjectRef(&fresh));
}

TEST_F(WorldTest, DestroyAfterADelayUsesScaledTime) {
  auto& o = world.CreateObject("A");
  ObjectRef ref(&o);
  world.Destroy(o, 0.5);
  // 24 frames reach 0.48 s, just short of the delay; the next one reaches 0.50 s.
  for (int i = 0; i < 24; ++i) world.Step(kWorldFrame);
  EXPECT_TRUE(ref);
  world.Step(kWorldFrame);
  EXPECT_FALSE(ref);
}

TEST_F(WorldTest, AnEmptyReferenceAbortsOnlyThatHandlerWithOneDiagnostic) {
  auto& o = world.CreateObject("Manager");
  auto& r = Add(o, "m");
  world.InvokeByName(r, "NeedTarget");
  // The list is empty, so reading entry 3 ends this handler. It still runs after the fault in the
  // handler before it.
  world.InvokeByName(r, "NeedEntry");
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("object /Manager, component Recorder, field \"target\": reference is empty (in NeedTarget)"),
            std::string::npos)
      << faults[0];
  EXPECT_NE(faults[1].find("field \"list\": has no entry 3 (it holds 0)"), std::string::npos) << faults[1];
  world.Step(kWorldFrame);  // the run goes on
  EXPECT_EQ(world.FaultCount(), 2u);
}

// Counts its live copies, to see a world's class-wide value go with the world.
struct Counted {
  static inline int live = 0;
  int value = 0;
  Counted() { ++live; }
  // A copy would raise no count but still lower it when destroyed, so copying is ruled out to keep
  // the two in step.
  Counted(const Counted&) = delete;
  ~Counted() { --live; }
};

TEST_F(WorldTest, ClassWideValuesAreKeptPerWorld) {
  // Being thread_local, the name means a separate object in each thread, also inside the lambda
  // below, which does not capture it.
  static thread_local PerWorld<int> counter;
  counter = 5;
  {
    // From here on the counter reads and writes this world's value; when the world ends, the outer
    // one's value is back.
    World nested;
    EXPECT_EQ(counter.Get(), 0) << "a new world starts afresh";
    counter = 7;
  }
  EXPECT_EQ(counter.Get(), 5) << "a nested world that ends leaves the outer world's value";
  {
    World next;
    EXPECT_EQ(counter.Get(), 0) << "the ended world's value is not inherited";
  }

  // Two threads, each with its own world, write and read back while both run.
  int seen[2] = {-1, -1};
  std::barrier bothSet(2);
  auto run = [&](int index) {
    World own;
    counter = 10 + index;
    // Neither thread reads until both have written, so a value shared between them would come out
    // the same in both places.
    bothSet.arrive_and_wait();
    seen[index] = counter.Get();
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  EXPECT_EQ(seen[0], 10);
  EXPECT_EQ(seen[1], 11);
  EXPECT_EQ(counter.Get(), 5);
}

TEST_F(WorldTest, AWorldsClassWideValuesGoWithIt) {
  static thread_local PerWorld<Counted> value;
  // Creates the outer world's value before the count is taken, so the loop measures the nested
  // worlds alone.
  value->value = 1;
  const int liveBefore = Counted::live;
  for (int i = 0; i < 3; ++i) {
    World nested;
    // The first access makes this world's value, and this is the one extra copy counted below.
    EXPECT_EQ(value->value, 0);
    value->value = 2;
    EXPECT_EQ(Counted::live, liveBefore + 1);
  }
  EXPECT_EQ(Counted::live, liveBefore) << "each ended world dropped its value";
  EXPECT_EQ(value->value, 1);
}

// Destroyed, it makes an object like itself and destroys that, until told to stop.
bool regrowing = true;
// Runs while the world is carrying out destroys, so the object it makes and destroys calls for
// another round. The new object carries the same callback, which keeps the chain going.
void Regrow(Scripted& dying) {
  if (!regrowing) return;
  GameObject& again = dying.world().CreateObject("Regrown");
  again.AddComponent<Scripted>().onDeactivated = Regrow;
  dying.world().Destroy(again);
}

TEST_F(WorldTest, DestroysThatNeverSettleAreAFaultAndWaitForTheNextFrame) {
  // The flag lives outside the fixture, so it is set here rather than taken as an earlier run left
  // it.
  regrowing = true;
  GameObject& first = world.CreateObject("First");
  first.AddComponent<Scripted>().onDeactivated = Regrow;
  world.Destroy(first);
  world.Step(kWorldFrame);
  ASSERT_EQ(faults.size(), 1u);
  // The world gives up after 64 rounds with a single fault that names the object still queued,
  // instead of looping for ever.
  EXPECT_EQ(faults[0], "destroys still queued after 64 rounds of deactivation hooks destroying more: /Regrown");
  ASSERT_NE(world.FindPath("/Regrown"), nullptr) << "the one left is still queued";
  // The object left over now makes no successor when it is deactivated, so the queue can empty.
  regrowing = false;
  world.Step(kWorldFrame);
  EXPECT_EQ(world.FindPath("/Regrown"), nullptr) << "and goes at the end of the next frame";
  EXPECT_EQ(faults.size(), 1u);
}

TEST_F(WorldTest, AnExceptionOutOfAHookIsOneFaultAndTheFrameGoesOn) {
  auto& thrower = world.CreateObject("T").AddComponent<Scripted>();
  thrower.onFrame = [](Scripted&) { throw std::runtime_error("boom"); };
  auto& r = Add(world.CreateObject("B"), "b");
  world.Step(kWorldFrame);
  // The first frame has thrown once already; its fault and the first-frame hooks are put aside, so
  // one ordinary frame is examined.
  faults.clear();
  r.ScheduleCall("Ping", 0.0);
  Calls().clear();
  world.Step(kWorldFrame);
  // The throw costs the thrower just that one hook: b still gets OnFrame, and the thrower itself
  // gets OnAfterFrame. The scheduled call falls between these two passes.
  EXPECT_EQ(Calls(), (Strings{"b.OnPhysicsStep", "b.OnFrame", "b.Ping", "scripted.OnAfterFrame", "b.OnAfterFrame"}));
  EXPECT_EQ(faults, (Strings{"scene (no scene): object /T, component Scripted: OnFrame threw: boom"}));

  thrower.onFrame = nullptr;
  faults.clear();
  thrower.StartSequence(thrower.FailsAfterAFrame());
  world.Step(kWorldFrame);
  EXPECT_EQ(faults, (Strings{"scene (no scene): object /T, component Scripted: a sequence threw: late"}));
  // A sequence that throws is ended and not tried again.
  EXPECT_EQ(world.RunningSequenceCount(), 0u);
  EXPECT_EQ(Calls().back(), "b.OnAfterFrame") << "the frame ran to its end";
}

// A relay whose hook reaches into another component's field: the report names the
// component that holds the field, the one the scene must fix.
TEST_F(WorldTest, AFaultInAnotherComponentsFieldNamesThatComponent) {
  auto& relay = world.CreateObject("Relay").AddComponent<Scripted>();
  auto& holder = Add(world.CreateObject("Holder"), "h");
  relay.onFrame = [&holder](Scripted&) { holder.NeedTarget(); };
  world.Step(kWorldFrame);
  ASSERT_EQ(faults.size(), 1u);
  // Component and field are the holder's, while the closing part names the hook that was running,
  // which is the relay's OnFrame.
  EXPECT_NE(faults[0].find("object /Holder, component Recorder, field \"target\": reference is empty (in OnFrame)"),
            std::string::npos)
      << faults[0];
}

// The world keeps the file names that its objects' reports cite: the scene's data
// may go first, and a copy made later cites its original's places.
TEST_F(WorldTest, FaultsCiteTheSceneFilesAfterTheSceneDataIsGone) {
  {
    SceneData data;
    data.name = "Kept";
    const auto main = std::make_shared<const std::string>("scenes/Kept.yaml");
    const auto part = std::make_shared<const std::string>("scenes/parts/Kit.yaml");
    for (const char* name : {"Holder", "Other"}) {
      ObjectData object;
      object.name = name;
      object.source = {main, {static_cast<int>(12 + data.objects.size()), 5}};
      ComponentData recorder;
      recorder.cls = &ClassInfo::Of<Recorder>();
      recorder.source = {part, {40, 9}};
      object.components.push_back(recorder);
      data.roots.push_back(static_cast<int>(data.objects.size()));
      data.objects.push_back(std::move(object));
    }
    world.BuildScene(data);
  }
  GameObject& holder = *world.FindPath("/Holder");
  // Made after the scene data and the local file names have gone out of scope, so the places it
  // cites must come from what the world kept.
  GameObject& copy = world.Instantiate(holder, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  GameObject& made = world.CreateObject("Made");
  made.AddComponent<Recorder>();
  const std::string other =
      "scene \"Kept\": object /Other (scenes/Kept.yaml:13), component Recorder (scenes/parts/Kit.yaml:40), field "
      "\"target\": reference is empty (in NeedTarget)";
  const std::string cited =
      "scene \"Kept\": object /Holder (scenes/Kept.yaml:12), component Recorder (scenes/parts/Kit.yaml:40), field "
      "\"target\": reference is empty (in NeedTarget)";
  // An object made by code has no place in a file, so its report leaves out the parentheses.
  const std::string none =
      "scene \"Kept\": object /Made, component Recorder, field \"target\": reference is empty (in "
      "NeedTarget)";
  for (GameObject* o : {world.FindPath("/Other"), &holder, &copy, &made})
    world.InvokeByName(*o->GetComponent<Recorder>(), "NeedTarget");
  EXPECT_EQ(faults, (Strings{other, cited, cited, none}));
}

TEST_F(WorldTest, BuildingASceneInsideAFrameIsABrokenInvariant) {
#ifdef NDEBUG
  // With NDEBUG defined, assert compiles to nothing and the child process would not die.
  GTEST_SKIP() << "assertions are off in this build";
#endif
  auto& scripted = world.CreateObject("S").AddComponent<Scripted>();
  scripted.onFrame = [](Scripted& s) { s.world().LoadSceneNow("Other"); };
  // The step runs in a child process. The world in this process is never left in the middle of a
  // frame and can be used again below.
  EXPECT_DEATH(world.Step(kWorldFrame), "LoadSceneNow inside a frame");
  scripted.onFrame = [](Scripted& s) { s.world().BuildScene(SceneData{}); };
  EXPECT_DEATH(world.Step(kWorldFrame), "BuildScene inside a frame");
  scripted.onFrame = nullptr;
  world.Step(kWorldFrame);
  EXPECT_TRUE(faults.empty()) << "nothing happened in this process";
}

class SceneWorldTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The order gives the build positions: One is 0 and Two is 1.
    scenes.BuildList({"One", "Two"});
    scenes.Write("One.yaml", R"(objects:
  - name: Keeper
    components:
      - class: Recorder
        label: one
)");
    scenes.Write("Two.yaml", R"(objects:
  - name: Other
    components:
      - class: Recorder
        label: two
)");
    // The world is given a pointer to the store. It is declared after the store, so it is
    // destroyed first and does not outlive it.
    sceneWorld = std::make_unique<World>(WorldOptions{scenes.Library(), &store});
    sceneWorld->SetTraceSink([this](const TraceEvent& e) {
      if (e.kind == TraceKind::Fault) faults.push_back(e.text);
    });
  }
  TempScenes scenes;
  MemoryProgressStore store;
  std::unique_ptr<World> sceneWorld;
};

TEST_F(SceneWorldTest, SceneChangeHappensAtTheEndOfTheFrameAndKeepsStoreAndTime) {
  World& w = *sceneWorld;
  ASSERT_TRUE(w.LoadSceneNow("One"));
  auto* keeper = w.Find("Keeper");
  ASSERT_NE(keeper, nullptr);
  auto* r = keeper->GetComponent<Recorder>();
  r->ScheduleCall("Ping", 0.5);
  r->StartSequence(r->Steps());
  // Static, so it outlives the scene it points into and must turn empty by itself when that scene
  // goes.
  static thread_local Ref<Recorder> slot;
  slot = r;
  static thread_local PerWorld<int> kills;
  kills = 9;
  w.Store().WriteInt("MyMode", 3);
  w.SetTimeScale(0.5f);
  w.SetListenerVolume(0.0f);

  // True means just that the request was accepted; the running scene stays until the frame has
  // ended.
  ASSERT_TRUE(w.LoadScene("Two"));
  EXPECT_EQ(w.SceneName(), "One") << "replaced only at the end of the frame";
  Calls().clear();
  w.Step(kWorldFrame);
  EXPECT_EQ(w.SceneName(), "Two");
  EXPECT_EQ(w.SceneBuildPosition(), 1);
  EXPECT_FALSE(slot) << "a class-wide slot reads empty once its scene is gone";
  EXPECT_EQ(kills.Get(), 9) << "class-wide values live for the run";
  EXPECT_EQ(w.Store().ReadInt("MyMode"), 3);
  EXPECT_EQ(w.TimeScale(), 0.5f);
  EXPECT_EQ(w.ListenerVolume(), 0.0f);
  EXPECT_EQ(w.PendingCallCount(), 0u);
  EXPECT_EQ(w.RunningSequenceCount(), 0u);
  // The time scale of 0.5 was kept, so 200 frames make 2 s of scaled time, enough for the old
  // scene's call at 0.5 s and its wait to show if they had survived.
  for (int i = 0; i < 200; ++i) w.Step(kWorldFrame);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "one.Ping"), 0);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "one.step2"), 0);
}

TEST_F(SceneWorldTest, UnknownSceneIsAFaultAndTheRunningSceneStays) {
  World& w = *sceneWorld;
  ASSERT_TRUE(w.LoadSceneNow("One"));
  // Refused at once, by name or by position, so nothing is queued and the step below changes no
  // scene.
  EXPECT_FALSE(w.LoadScene("Three"));
  EXPECT_FALSE(w.LoadScene(7));
  w.Step(kWorldFrame);
  EXPECT_EQ(w.SceneName(), "One");
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("no scene named 'Three'"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("no scene at build position 7"), std::string::npos) << faults[1];
}

TEST_F(SceneWorldTest, LoadByBuildPositionAndReloadBuildsAfresh) {
  World& w = *sceneWorld;
  ASSERT_TRUE(w.LoadSceneNow("One"));
  // A change made while running, which must not find its way into the next build of the same
  // scene.
  w.Find("Keeper")->GetComponent<Recorder>()->count = 42;
  ASSERT_TRUE(w.LoadScene(0));
  w.Step(kWorldFrame);
  // The object is looked up anew because the reload replaced it; a pointer from before would refer
  // to the old one.
  EXPECT_EQ(w.Find("Keeper")->GetComponent<Recorder>()->count, 0) << "a reload starts from the scene file";
}

}  // namespace
}  // namespace cb::test
