/*
 * Exercises PhysicsWorld inside a stepped World: trigger volumes, rigid bodies with their
 * contacts, and ray and sphere queries. Probe components write down the hooks they receive, and a
 * test places objects, steps, and compares the record since it last emptied it. Query tests ask
 * the service directly, often with no step in between, because moves made by code must show at
 * once. Several of them put the same question twice, with bruteForceLimit high and then zero, so
 * that the plain scan and the grid have to give the same answer.
 */
#include "platform/engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Collision.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {
namespace {

// Records the physics hooks its object gets, as "Hook:OtherObject".
class PhysicsProbe : public Component {
  CB_COMPONENT(PhysicsProbe)
 public:
  std::vector<std::string> calls;
  // Copies of the contacts, kept apart from calls, so Take does not empty them. The pointers
  // inside are good for as long as the objects they name exist.
  std::vector<Collision> contacts;
  ObjectRef missing;  // never set: a hook that needs it faults
  bool faultOnEnter = false;
  bool hideOtherOnEnter = false;

  void OnVolumeEnter(Collider& other) override {
    // Recorded before the two switches act, so a hook that faults or hides the other object still
    // leaves its entry.
    calls.push_back("Enter:" + other.gameObject().name);
    if (hideOtherOnEnter) other.gameObject().SetActive(false);
    // The reference is empty, so this ends the hook with a fault that the world counts.
    if (faultOnEnter) Req(missing);
  }
  void OnVolumeStay(Collider& other) override { calls.push_back("Stay:" + other.gameObject().name); }
  void OnVolumeExit(Collider& other) override { calls.push_back("Exit:" + other.gameObject().name); }
  void OnContact(const Collision& c) override {
    calls.push_back("Contact:" + c.gameObject->name);
    contacts.push_back(c);
  }
  // Hands over the record and leaves an empty one behind, so each call returns what came in since
  // the one before.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  static void Describe(ClassBuilder<PhysicsProbe>& b);
};
CB_DEFINE_COMPONENT(PhysicsProbe)

void PhysicsProbe::Describe(ClassBuilder<PhysicsProbe>& b) { b.Field("missing", &PhysicsProbe::missing); }

using Calls = std::vector<std::string>;

class PhysicsWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { ClassRegistry::Global().Add<PhysicsProbe>(); }

  // One physics step per call.
  void StepOnce() { world.Step(0.02); }

  // A trigger box with a probe. The size is the full edge length, so the default of 2 reaches one
  // unit from the centre in each direction.
  GameObject& Volume(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(2.0f)) {
    GameObject& o = world.CreateObject(name);
    o.SetLocalPosition(at);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    o.AddComponent<PhysicsProbe>();
    return o;
  }
  // A solid sphere with a probe and no Rigidbody. It neither falls nor gets pushed, so it stays
  // where a test puts it, and a volume still reports it.
  GameObject& Ball(const std::string& name, glm::vec3 at, float radius = 0.5f, bool active = true) {
    GameObject& o = world.CreateObject(name, nullptr, active);
    o.SetLocalPosition(at);
    o.AddComponent<SphereCollider>().radius = radius;
    o.AddComponent<PhysicsProbe>();
    return o;
  }
  // Dereferences without a check, so the object must carry a probe, as those from Volume and Ball
  // do.
  static PhysicsProbe& Probe(GameObject& o) { return *o.GetComponent<PhysicsProbe>(); }
  PhysicsWorld& physics() { return world.Service<PhysicsWorld>(); }

  World world;
};

// --- trigger volumes ---------------------------------------------------------

TEST_F(PhysicsWorldTest, VolumeReportsEnterStayAndExitOncePerStepToBothSides) {
  GameObject& volume = Volume("Volume", {0, 0, 0});
  // With radius 0.5 the ball begins at x = 4.5, well outside the volume, which ends at x = 1.
  GameObject& ball = Ball("Ball", {5, 0, 0});
  StepOnce();
  EXPECT_TRUE(Probe(volume).Take().empty());

  ball.SetLocalPosition({0.5f, 0, 0});
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Enter:Ball"});
  EXPECT_EQ(Probe(ball).Take(), Calls{"Enter:Volume"});

  StepOnce();
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), (Calls{"Stay:Ball", "Stay:Ball"}));
  EXPECT_EQ(Probe(ball).Take(), (Calls{"Stay:Volume", "Stay:Volume"}));

  ball.SetLocalPosition({5, 0, 0});
  StepOnce();
  // The second step shows that an Exit is not repeated.
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Exit:Ball"});
  EXPECT_EQ(Probe(ball).Take(), Calls{"Exit:Volume"});
}

// Physics events go only to the classes that override their hooks, an inherited
// override included, in the order of the object's components.
std::vector<std::string>& EnterLog() {
  // One list for all instances, so the order between components of the same object can be seen. It
  // outlives the test, which is why it is cleared before use.
  static std::vector<std::string> log;
  return log;
}
class EnterOnly : public Component {
  CB_COMPONENT(EnterOnly)
 public:
  // Tells the instances apart in the shared log.
  std::string label;
  void OnVolumeEnter(Collider& other) override { EnterLog().push_back(label + ":" + other.gameObject().name); }
};
CB_DEFINE_COMPONENT(EnterOnly)
class InheritsEnter : public EnterOnly {
  // Overrides nothing itself, so its hook mask has to take in what the base class overrides.
  CB_COMPONENT(InheritsEnter)
};
CB_DEFINE_COMPONENT(InheritsEnter)

TEST_F(PhysicsWorldTest, PhysicsEventsReachTheClassesThatOverrideTheirHooks) {
  // The mask holds one bit per overridden hook. A class that overrides none, like BoxCollider, has
  // zero.
  EXPECT_EQ(ClassInfo::Of<EnterOnly>().physicsHooks, kHookVolumeEnter);
  EXPECT_EQ(ClassInfo::Of<InheritsEnter>().physicsHooks, kHookVolumeEnter);
  EXPECT_EQ(ClassInfo::Of<PhysicsProbe>().physicsHooks, kEveryPhysicsHook);
  EXPECT_EQ(ClassInfo::Of<BoxCollider>().physicsHooks, 0);
  EnterLog().clear();
  GameObject& volume = Volume("Volume", {0, 0, 0});
  // The derived class is added first and the base class second, so the expected log follows the
  // order of adding.
  volume.AddComponent<InheritsEnter>().label = "inherits";
  volume.AddComponent<EnterOnly>().label = "own";
  GameObject& ball = Ball("Ball", {0.5f, 0, 0});
  StepOnce();
  // This step brings a Stay, which EnterOnly does not override. Its log therefore keeps two
  // entries while the probes record a second call.
  StepOnce();
  EXPECT_EQ(EnterLog(), (Calls{"inherits:Ball", "own:Ball"}));
  EXPECT_EQ(Probe(volume).Take(), (Calls{"Enter:Ball", "Stay:Ball"}));
  EXPECT_EQ(Probe(ball).Take(), (Calls{"Enter:Volume", "Stay:Volume"}));
}

TEST_F(PhysicsWorldTest, FrameWithoutPhysicsStepReportsNothing) {
  // Half a fixed step goes by in the first frame, so no physics runs. The second frame completes
  // 0.1 s and the overlap is found then.
  world.SetFixedStep(0.1);
  GameObject& volume = Volume("Volume", {0, 0, 0});
  Ball("Ball", {0, 0, 0});
  world.Step(0.05);
  EXPECT_TRUE(Probe(volume).Take().empty());
  world.Step(0.05);
  EXPECT_EQ(Probe(volume).Take(), Calls{"Enter:Ball"});
}

struct SilentCase {
  const char* name;
  // A case sets one of these and leaves the others false, so each reason for silence is tested by
  // itself.
  bool disableVolumeCollider, disableBallCollider, volumeInactive;
};

class PhysicsSilentVolumeTest : public PhysicsWorldTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(PhysicsSilentVolumeTest, ReportsNothing) {
  const SilentCase& c = GetParam();
  GameObject& volume = Volume("Volume", {0, 0, 0});
  GameObject& ball = Ball("Ball", {0, 0, 0});
  // Set before the first step, so an overlap never begins and no Exit is due later either.
  volume.GetComponent<Collider>()->SetEnabled(!c.disableVolumeCollider);
  ball.GetComponent<Collider>()->SetEnabled(!c.disableBallCollider);
  if (c.volumeInactive) volume.SetActive(false);
  for (int i = 0; i < 3; ++i) StepOnce();
  EXPECT_TRUE(Probe(volume).Take().empty());
  EXPECT_TRUE(Probe(ball).Take().empty());
  // Nothing may be tracked behind the scenes either, not just left unreported.
  EXPECT_EQ(physics().VolumeOverlapCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsSilentVolumeTest,
                         ::testing::Values(SilentCase{"DisabledVolumeCollider", true, false, false},
                                           SilentCase{"DisabledEnteringCollider", false, true, false},
                                           SilentCase{"InactiveVolume", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorldTest, ObjectActivatedInsideVolumeEntersAtNextStep) {
  GameObject& volume = Volume("Volume", {0, 0, 0});
  // Created inactive, so the collider is added to an object that is already hidden and must not
  // count until it is shown.
  GameObject& ball = Ball("Ball", {0, 0, 0}, 0.5f, /*active=*/false);
  StepOnce();
  EXPECT_TRUE(Probe(volume).Take().empty());
  ball.SetActive(true);
  EXPECT_TRUE(Probe(volume).Take().empty());  // not at once: at the step
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Enter:Ball"});
}

TEST_F(PhysicsWorldTest, InactiveVolumeActivatedAroundAColliderEntersAtNextStep) {
  GameObject& volume = Volume("Volume", {0, 0, 0});
  volume.SetActive(false);
  GameObject& ball = Ball("Ball", {0, 0, 0});
  StepOnce();
  // Neither object moves after the first step, so the activation alone has to make the next step
  // look at this pair.
  volume.SetActive(true);
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Enter:Ball"});
  EXPECT_EQ(Probe(ball).Take(), Calls{"Enter:Volume"});
}

TEST_F(PhysicsWorldTest, DisablingOrDeactivatingInsideEndsWithAnExitAndReenteringEntersAgain) {
  GameObject& volume = Volume("Volume", {0, 0, 0});
  GameObject& ball = Ball("Ball", {0, 0, 0});
  StepOnce();
  Probe(volume).Take();

  ball.GetComponent<Collider>()->SetEnabled(false);
  StepOnce();
  // Two steps with the collider off but a single Exit: the overlap is over after the first of
  // them.
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Exit:Ball"});
  // Coming back counts as a new overlap, so the next call is an Enter and not a Stay.
  ball.GetComponent<Collider>()->SetEnabled(true);
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Enter:Ball"});

  Probe(ball).Take();
  ball.SetActive(false);
  StepOnce();
  // The volume is still active and gets its Exit, although the object it names is hidden by then.
  EXPECT_EQ(Probe(volume).Take(), Calls{"Exit:Ball"});
  EXPECT_TRUE(Probe(ball).Take().empty());  // an inactive object's components get no hooks
}

TEST_F(PhysicsWorldTest, DestroyedColliderLeavesSilently) {
  GameObject& volume = Volume("Volume", {0, 0, 0});
  GameObject& ball = Ball("Ball", {0, 0, 0});
  StepOnce();
  Probe(volume).Take();
  world.Destroy(ball);
  StepOnce();  // the destroy happens at this frame's end
  // Physics ran while the ball was still there, so this step reports an ordinary Stay.
  EXPECT_EQ(Probe(volume).Take(), Calls{"Stay:Ball"});
  StepOnce();
  // No Exit follows a destroy: the hook would have to be given a collider that no longer exists.
  EXPECT_TRUE(Probe(volume).Take().empty());
  EXPECT_EQ(physics().VolumeOverlapCount(), 0u);
}

TEST_F(PhysicsWorldTest, HooksRunInColliderCreationOrder) {
  GameObject& volume = Volume("Volume", {0, 0, 0});
  // Sorted by name or by x these three would come out as A, B, C. The expected order C, A, B is
  // that of creation.
  Ball("C", {0.2f, 0, 0});
  Ball("A", {-0.2f, 0, 0});
  Ball("B", {0, 0.2f, 0});
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), (Calls{"Enter:C", "Enter:A", "Enter:B"}));
}

TEST_F(PhysicsWorldTest, FaultInOneHookAbortsOnlyThatHook) {
  GameObject& volume = Volume("Volume", {0, 0, 0});
  GameObject& ball = Ball("Ball", {0, 0, 0});
  // The volume's hook records its call and then faults. The ball's hook in the same step must
  // still run, and the overlap must live on, so that the next step reports a Stay.
  Probe(volume).faultOnEnter = true;
  StepOnce();
  EXPECT_EQ(world.FaultCount(), 1u);
  EXPECT_EQ(Probe(volume).Take(), Calls{"Enter:Ball"});
  EXPECT_EQ(Probe(ball).Take(), Calls{"Enter:Volume"});
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Stay:Ball"});
}

TEST_F(PhysicsWorldTest, HookHidingTheOtherObjectEndsTheirOverlapWithAnExit) {
  GameObject& volume = Volume("Volume", {0, 0, 0});
  GameObject& ball = Ball("Ball", {0, 0, 0});
  Probe(volume).hideOtherOnEnter = true;
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Enter:Ball"});
  EXPECT_TRUE(Probe(ball).Take().empty());  // hidden before its turn came
  // The volume was told of an Enter and is therefore owed an Exit, even though the ball never got
  // its own Enter.
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{"Exit:Ball"});
}

// --- rigid bodies and contacts ------------------------------------------------

struct Drop {
  const char* name;
  // Chooses between a sphere of radius 0.5 and a box of default size. Both come to rest with their
  // centre 0.5 above the floor, so the cases share their expected numbers.
  bool sphere;
};

class PhysicsDropTest : public PhysicsWorldTest, public ::testing::WithParamInterface<Drop> {};

TEST_P(PhysicsDropTest, DynamicBodyFallsOntoFloorRestsAndReportsOneContact) {
  GameObject& floor = world.CreateObject("Floor");
  // The floor is 1 thick, so a centre at -0.5 puts its top at y = 0.
  floor.SetLocalPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().size = {20, 1, 20};
  floor.AddComponent<PhysicsProbe>();

  GameObject& body = world.CreateObject("Body");
  body.SetLocalPosition({1, 3, 2});
  if (GetParam().sphere) body.AddComponent<SphereCollider>().radius = 0.5f;
  else body.AddComponent<BoxCollider>();
  // Added after the collider, so the body has to take up a shape that its object already had.
  auto& rb = body.AddComponent<Rigidbody>();
  body.AddComponent<PhysicsProbe>();

  StepOnce();
  EXPECT_LT(body.Position().y, 3.0f);  // falling
  EXPECT_LT(rb.velocity.y, 0.0f);
  // Four seconds, long enough to fall 2.5 units and settle.
  for (int i = 0; i < 200; ++i) StepOnce();

  EXPECT_NEAR(body.Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(body.Position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(rb.velocity.y, 0.0f, 0.25f);
  // One entry for the fall and the whole rest after it: a contact is reported when it begins, not
  // at each step it lasts.
  EXPECT_EQ(Probe(body).Take(), Calls{"Contact:Floor"});
  EXPECT_EQ(Probe(floor).Take(), Calls{"Contact:Body"});
  const Collision& c = Probe(body).contacts.at(0);
  EXPECT_EQ(c.collider, floor.GetComponent<Collider>());
  EXPECT_NEAR(c.point.y, 0.0f, 0.2f);
  EXPECT_NEAR(c.point.x, 1.0f, 0.05f);
  EXPECT_GT(c.normal.y, 0.99f);            // from the floor toward the body
  EXPECT_LT(c.relativeVelocity.y, -2.0f);  // the impact speed
  // Each side gets the normal that points toward itself, so the floor sees the opposite sign of
  // what the body sees.
  EXPECT_LT(Probe(floor).contacts.at(0).normal.y, -0.99f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PhysicsDropTest, ::testing::Values(Drop{"Sphere", true}, Drop{"Box", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorldTest, StaticSolidsAndKinematicBodiesDoNotFall) {
  GameObject& wall = world.CreateObject("Wall");
  wall.AddComponent<BoxCollider>();
  wall.AddComponent<PhysicsProbe>();
  GameObject& crate = world.CreateObject("Crate");
  crate.SetLocalPosition({0.5f, 2, 0});
  crate.AddComponent<BoxCollider>();
  // A kinematic body has no gravity applied, so the crate hangs at y = 2 until code moves it.
  crate.AddComponent<Rigidbody>().isKinematic = true;
  crate.AddComponent<PhysicsProbe>();
  GameObject& post = world.CreateObject("Post");
  post.SetLocalPosition({-0.6f, 0, 0});
  post.AddComponent<BoxCollider>();  // overlaps the wall: two static solids never meet
  post.AddComponent<PhysicsProbe>();
  for (int i = 0; i < 10; ++i) StepOnce();
  EXPECT_EQ(crate.Position(), glm::vec3(0.5f, 2, 0));
  EXPECT_TRUE(Probe(wall).Take().empty());
  EXPECT_TRUE(Probe(post).Take().empty());

  // The crate now covers 0 to 1 on x and y and the wall -0.5 to 0.5, so they overlap by half a
  // unit on both axes. A dynamic body would be pushed out of that.
  crate.SetLocalPosition({0.5f, 0.5f, 0});  // code moves it into the wall
  StepOnce();
  // A second step with the overlap unchanged must not report the contact again.
  StepOnce();
  EXPECT_EQ(Probe(crate).Take(), Calls{"Contact:Wall"});
  EXPECT_EQ(crate.Position(), glm::vec3(0.5f, 0.5f, 0));  // not pushed
}

TEST_F(PhysicsWorldTest, AccelerationForceAndDragIntegrateAtTheStep) {
  GameObject& o = world.CreateObject("Car");
  auto& rb = o.AddComponent<Rigidbody>();
  // Gravity off, so the pushes below are the sole source of speed.
  rb.useGravity = false;
  rb.mass = 2;
  rb.AddAcceleration({10, 0, 0});
  rb.AddForce({0, 0, 20});
  StepOnce();
  // Acceleration ignores the mass: 10 * 0.02 = 0.2. The force is divided by it, so 20 / 2 * 0.02
  // gives the same speed along z.
  EXPECT_NEAR(rb.velocity.x, 0.2f, 1e-5f);
  EXPECT_NEAR(rb.velocity.z, 0.2f, 1e-5f);  // force / mass
  // The position moves with the speed just reached, 0.2 * 0.02 = 0.004. Moving before the speed
  // was updated would leave the car at zero in this step.
  EXPECT_NEAR(o.Position().x, 0.004f, 1e-6f);
  StepOnce();  // accumulated pushes last one step
  // If the pushes were kept, the speed would be 0.4 by now.
  EXPECT_NEAR(rb.velocity.x, 0.2f, 1e-5f);

  rb.angularVelocity = {0, 1, 0};
  // Without this, drag could slow the turn, and 50 steps of 0.02 s would not add up to a full
  // radian.
  rb.angularDrag = 0;
  for (int i = 0; i < 50; ++i) StepOnce();  // one second at 1 rad/s
  EXPECT_NEAR(glm::angle(o.Rotation()), 1.0f, 0.01f);
}

TEST_F(PhysicsWorldTest, ChildCollidersMoveWithTheirBodyAndDoNotCollideWithIt) {
  GameObject& floor = world.CreateObject("Floor");
  floor.SetLocalPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().size = {20, 1, 20};
  GameObject& car = world.CreateObject("Car");
  car.SetLocalPosition({0, 2, 0});
  car.AddComponent<Rigidbody>();
  car.AddComponent<BoxCollider>().size = {2, 1, 4};
  GameObject& wheel = world.CreateObject("Wheel", &car);
  wheel.SetLocalPosition({1, -0.5f, 1.5f});  // overlaps the body's own box
  // Its lowest point is 0.5 + 0.4 = 0.9 below the car's centre, against 0.5 for the box. That is
  // where the resting height of 0.9 comes from.
  wheel.AddComponent<SphereCollider>().radius = 0.4f;
  for (int i = 0; i < 150; ++i) StepOnce();
  // The wheel's bottom reaches lower than the box: the body rests on it.
  EXPECT_NEAR(car.Position().y, 0.9f, 0.02f);
  // The one contact is the wheel on the floor. A second would mean that the box reached the floor
  // or that the wheel met its own body.
  EXPECT_EQ(physics().ContactCount(), 1u);
}

TEST_F(PhysicsWorldTest, FewMovingCollidersMeetEveryVolumeTheyOverlapAtEveryStep) {
  // Fewer colliders than the step grid is filled for, moved by code before every
  // step, so that their order along each axis keeps changing; one is at a place
  // that is not a number, one covers everything.
  std::vector<GameObject*> volumes, others;
  // The four volumes overlap one another too, and since they are part of the full list further
  // down, those calls are expected as well.
  for (int i = 0; i < 4; ++i) volumes.push_back(&Volume("V" + std::to_string(i), {0, 0, 0}, {4, 4, 4}));
  for (int i = 0; i < 40; ++i) {
    if (i % 2) others.push_back(&Ball("B" + std::to_string(i), {0, 0, 0}, world.RandomRange(0.2f, 1.0f)));
    else others.push_back(&Volume("C" + std::to_string(i), {0, 0, 0}, glm::vec3(world.RandomRange(0.2f, 2.0f))));
    // Half of these come from Volume and start as triggers. Made solid, they leave the four V
    // boxes as the volumes whose calls are compared.
    others.back()->GetComponent<Collider>()->isTrigger = false;
  }
  // A NaN makes every comparison in the overlap helper false, so this name never enters an
  // expected list and must not turn up in a reported one.
  GameObject& lost = Ball("Lost", {std::numeric_limits<float>::quiet_NaN(), 0, 0});
  // Covers the crowd along x and z but lies near y = -500, so a sweep along one axis keeps meeting
  // it although it touches no volume.
  GameObject& huge = Volume("Huge", {0, -500, 0}, {2000, 2, 2000});
  huge.GetComponent<Collider>()->isTrigger = false;
  std::vector<GameObject*> all = volumes;
  all.insert(all.end(), others.begin(), others.end());
  all.push_back(&lost);
  all.push_back(&huge);

  auto overlaps = [](const ColliderShape& v, const ColliderShape& s) {  // v: an unturned box
    // For a sphere, takes the point of the box nearest to its centre and compares that distance
    // with the radius. Exact touching counts as overlap, here and for the boxes.
    if (s.kind == ColliderShape::Kind::Sphere)
      return glm::length(s.center - glm::clamp(s.center, v.min, v.max)) <= s.radius;
    return glm::all(glm::lessThanEqual(s.min, v.max)) && glm::all(glm::greaterThanEqual(s.max, v.min));
  };
  // The names each volume held after the previous step. It starts empty, so at step 0 an overlap
  // is expected as an Enter.
  std::vector<std::vector<std::string>> inside(volumes.size());
  for (int step = 0; step < 20; ++step) {
    for (GameObject* o : volumes)
      o->SetLocalPosition(
          {world.RandomRange(-6.0f, 6.0f), world.RandomRange(-1.0f, 1.0f), world.RandomRange(-6.0f, 6.0f)});
    for (GameObject* o : others)
      o->SetLocalPosition(
          {world.RandomRange(-8.0f, 8.0f), world.RandomRange(-2.0f, 2.0f), world.RandomRange(-8.0f, 8.0f)});
    StepOnce();
    for (std::size_t v = 0; v < volumes.size(); ++v) {
      // Read after the step. None of these objects has a body, so they still stand where the step
      // saw them.
      const ColliderShape vs = volumes[v]->GetComponent<Collider>()->WorldShape();
      std::vector<std::string> now, expected;
      for (GameObject* o : all)
        if (o != volumes[v] && overlaps(vs, o->GetComponent<Collider>()->WorldShape())) now.push_back(o->name);
      // A name that was inside before is a Stay and a new one an Enter. Names that were inside and
      // are gone are added as Exit below.
      for (const std::string& name : now)
        expected.push_back(
            (std::find(inside[v].begin(), inside[v].end(), name) != inside[v].end() ? "Stay:" : "Enter:") + name);
      for (const std::string& name : inside[v])
        if (std::find(now.begin(), now.end(), name) == now.end()) expected.push_back("Exit:" + name);
      std::vector<std::string> calls = Probe(*volumes[v]).Take();
      // Both lists are sorted because this test is about which calls came; their order has a test
      // of its own.
      std::sort(calls.begin(), calls.end());
      std::sort(expected.begin(), expected.end());
      // Stops at the first difference, since the expectations of later steps build on this one.
      ASSERT_EQ(calls, expected) << "step " << step << ", volume " << v;
      inside[v] = now;
    }
  }
}

struct ShapeChange {
  const char* name;
  float radius;
  const char* expected;  // at the step after the change
  // A plain function pointer, so the lambdas in the cases cannot capture anything and work on the
  // two objects they are handed.
  void (*change)(GameObject& volume, GameObject& ball);
};

class PhysicsShapeChangeTest : public PhysicsWorldTest, public ::testing::WithParamInterface<ShapeChange> {};

TEST_P(PhysicsShapeChangeTest, ChangeByCodeOfAStillShapeIsSeenAtTheNextStep) {
  // A ball at an edge of a volume that neither moves: their bounds overlap before
  // and after the change, their shapes touch either before or after.
  const ShapeChange& c = GetParam();
  GameObject& volume = Volume("Volume", {0, 0, 0});
  // The volume's edge runs through (1, 1), so the ball's centre is 0.3 * sqrt(2), about 0.424,
  // away from it. A radius of 0.45 touches and one of 0.4 does not, while the bounds overlap in
  // both cases.
  GameObject& ball = Ball("Ball", {1.3f, 1.3f, 0}, c.radius);
  for (int i = 0; i < 3; ++i) StepOnce();
  // An expected Exit implies that they touched from the start: one Enter and two Stays make three
  // calls. Otherwise the three steps have reported nothing.
  const bool touching = std::string(c.expected) == "Exit:Ball";
  EXPECT_EQ(Probe(volume).Take().size(), touching ? 3u : 0u);
  c.change(volume, ball);
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{c.expected});
}

TEST_P(PhysicsShapeChangeTest, ChangeByCodeThatAQueryMetFirstIsSeenAtTheNextStep) {
  // The query makes the shape again before the step looks at it.
  const ShapeChange& c = GetParam();
  GameObject& volume = Volume("Volume", {0, 0, 0});
  GameObject& ball = Ball("Ball", {1.3f, 1.3f, 0}, c.radius);
  for (int i = 0; i < 3; ++i) StepOnce();
  Probe(volume).Take();
  c.change(volume, ball);
  physics().SyncTransforms();
  // The ray starts far away and points upward, so it must miss. It is cast for what it does to the
  // stored shapes: with them already up to date, the step must still notice that something
  // changed.
  EXPECT_FALSE(physics().Raycast({20, 20, 20}, {0, 1, 0}, 1.0f));
  StepOnce();
  EXPECT_EQ(Probe(volume).Take(), Calls{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Changes, PhysicsShapeChangeTest,
                         ::testing::Values(ShapeChange{"BallCenterMovedOff", 0.45f, "Exit:Ball",
                                                       [](GameObject&, GameObject& ball) {
                                                         // Moves the centre to (1.4, 1.4), about 0.566 from
                                                         // the edge and out of reach of 0.45.
                                                         ball.GetComponent<Collider>()->center = {0.1f, 0.1f, 0};
                                                       }},
                                           ShapeChange{"BallShrunk", 0.45f, "Exit:Ball",
                                                       [](GameObject&, GameObject& ball) {
                                                         // Just below the distance of 0.424, so the contact
                                                         // with the edge is lost.
                                                         ball.GetComponent<SphereCollider>()->radius = 0.4f;
                                                       }},
                                           ShapeChange{"BallGrown", 0.4f, "Enter:Ball",
                                                       [](GameObject&, GameObject& ball) {
                                                         ball.GetComponent<SphereCollider>()->radius = 0.45f;
                                                       }},
                                           ShapeChange{"VolumeShrunk", 0.45f, "Exit:Ball",
                                                       [](GameObject& volume, GameObject&) {
                                                         // The edge moves in to 0.95, which makes the
                                                         // distance about 0.495, more than the radius of
                                                         // 0.45.
                                                         volume.GetComponent<BoxCollider>()->size = glm::vec3(1.9f);
                                                       }},
                                           ShapeChange{"VolumeGrown", 0.4f, "Enter:Ball",
                                                       [](GameObject& volume, GameObject&) {
                                                         // The edge moves out to 1.05, which leaves about
                                                         // 0.354, within the radius of 0.4.
                                                         volume.GetComponent<BoxCollider>()->size = glm::vec3(2.1f);
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorldTest, VolumeTurnedSolidBeginsAContactAtTheSamePointAsASolidFromTheStart) {
  // A kinematic ball sunk in a box, the box a volume at first or solid from the start.
  auto contactOf = [](bool volumeFirst) {
    // A world for each run, so the two differ in nothing but the trigger flag during the first
    // steps.
    World w;
    GameObject& box = w.CreateObject("Box");
    box.SetLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 1, 0)));
    auto& collider = box.AddComponent<BoxCollider>();
    collider.size = {2, 1, 2};
    collider.isTrigger = volumeFirst;
    GameObject& ball = w.CreateObject("Ball");
    // The ball's underside is at 0.4 and the top of the box at 0.5. The vertical overlap of 0.1 is
    // the smallest, which is why the normal is expected to point up.
    ball.SetLocalPosition({0.3f, 0.7f, 0.2f});
    ball.AddComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
    ball.AddComponent<Rigidbody>().isKinematic = true;
    auto& probe = ball.AddComponent<PhysicsProbe>();
    // Long enough for an overlap to be under way in one run and a contact in the other before the
    // flag is cleared.
    for (int i = 0; i < 3; ++i) w.Step(0.02);
    // Changes nothing in the run that was solid from the start.
    collider.isTrigger = false;
    w.Step(0.02);
    w.Step(0.02);
    EXPECT_EQ(probe.contacts.size(), 1u);
    // An empty list has already failed the check above; the default value keeps front() from being
    // called on it.
    return probe.contacts.empty() ? Collision{} : probe.contacts.front();
  };
  const Collision late = contactOf(true), early = contactOf(false);
  // Compared exactly: a contact that starts from an overlap must be worked out just as one that
  // starts fresh.
  EXPECT_EQ(late.point, early.point);
  EXPECT_EQ(late.normal, early.normal);
  EXPECT_GT(late.normal.y, 0.9f);
}

TEST_F(PhysicsWorldTest, ColliderGivenABodyAsParentBetweenStepsMovesWithItAndNotAgainstIt) {
  GameObject& body = world.CreateObject("Body");
  body.AddComponent<BoxCollider>();
  auto& rb = body.AddComponent<Rigidbody>();
  rb.useGravity = false;
  GameObject& ball = Ball("Ball", {10, 0, 0});
  // Lets physics know the ball as a solid without a body before it is given one.
  for (int i = 0; i < 3; ++i) StepOnce();
  ball.SetParent(&body, false);
  // Set after the parent, so the numbers are in the body's space and the ball lands inside its
  // box.
  ball.SetLocalPosition({0.3f, 0, 0});  // inside the body's own box
  rb.velocity = {1, 0, 0};
  for (int i = 0; i < 5; ++i) StepOnce();
  EXPECT_TRUE(Probe(ball).Take().empty());
  EXPECT_EQ(physics().ContactCount(), 0u);
  // Five steps of 0.02 s at speed 1 make 0.1. A push from the ball's own collider would show up as
  // a different x or y.
  EXPECT_NEAR(body.Position().x, 0.1f, 1e-5f);  // carried, not pushed out
  EXPECT_NEAR(body.Position().y, 0.0f, 1e-6f);
}

// --- queries --------------------------------------------------------------------

struct RayCase {
  const char* name;
  float wallDistance;  // distance of the wall's near face along +z
  int wallLayer;
  // One bit per layer: 512 is 1 << 9, so it admits layer 9 and refuses layer 8, while ~0 admits
  // every layer.
  int mask;
  bool wallIsTrigger;
  bool hitTriggers;
  bool hits;
};

class PhysicsRayTest : public PhysicsWorldTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRayTest, RayLengthLayersAndTriggers) {
  const RayCase& c = GetParam();
  GameObject& wall = world.CreateObject("Wall");
  wall.layer = c.wallLayer;
  // The box has an edge of 1, so its centre goes half a unit behind the near face.
  wall.SetLocalPosition({0, 0, c.wallDistance + 0.5f});
  wall.AddComponent<BoxCollider>().isTrigger = c.wallIsTrigger;
  for (bool indexed : {false, true}) {
    // A single collider is below 256 and gets the plain scan; a limit of zero sends even that one
    // through the grid.
    physics().bruteForceLimit = indexed ? 0 : 256;
    physics().SyncTransforms();
    auto hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, c.mask, c.hitTriggers);
    ASSERT_EQ(hit.has_value(), c.hits) << (indexed ? "grid" : "all colliders");
    // A correct miss has no hit to examine, but the other way of searching still has to be tried.
    if (!hit) continue;
    EXPECT_EQ(hit->object, &wall);
    EXPECT_EQ(hit->collider, wall.GetComponent<Collider>());
    EXPECT_NEAR(hit->distance, c.wallDistance, 1e-4f);
    EXPECT_NEAR(hit->point.z, c.wallDistance, 1e-4f);
    // The normal points out of the face that was hit, back against the ray.
    EXPECT_EQ(hit->normal, glm::vec3(0, 0, -1));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsRayTest,
                         ::testing::Values(RayCase{"WithinLength", 4.9f, 0, ~0, false, true, true},
                                           RayCase{"BeyondLength", 5.1f, 0, ~0, false, true, false},
                                           RayCase{"LayerInMask", 2.0f, 9, 512, false, true, true},
                                           RayCase{"LayerNotInMask", 2.0f, 8, 512, false, true, false},
                                           RayCase{"TriggerHitByDefault", 2.0f, 0, ~0, true, true, true},
                                           RayCase{"TriggerSkippedOnRequest", 2.0f, 0, ~0, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorldTest, RayFindsTheNearestHitAndIgnoresTheColliderItStartsIn) {
  GameObject& self = world.CreateObject("Self");
  // The ray starts at this box's centre, so one of its own sides is only 1 unit away and would win
  // if the box were not left out.
  self.AddComponent<BoxCollider>().size = {2, 2, 2};
  // Created before the nearer box, so the first collider to be hit in creation order is not the
  // right answer.
  GameObject& far = world.CreateObject("Far");
  far.SetLocalPosition({0, 0, 4});
  far.AddComponent<SphereCollider>().radius = 0.5f;
  GameObject& near = world.CreateObject("Near");
  near.SetLocalPosition({0, 0, 2.5f});
  near.SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
  near.AddComponent<BoxCollider>();
  // The direction has length 2, yet the distance expected below is in world units and not in
  // multiples of the direction.
  auto hit = physics().Raycast({0, 0, 0}, {0, 0, 2}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &near);
  EXPECT_NEAR(hit->distance, 2.5f - std::sqrt(0.5f), 1e-4f);  // the turned box's corner

  near.SetActive(false);
  hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 10.0f);
  // With the nearer box hidden, the ray goes on to the sphere: 4 - 0.5 = 3.5.
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &far);
  EXPECT_NEAR(hit->distance, 3.5f, 1e-4f);
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 0}, 10.0f));  // no direction
}

// A shape whose place went wrong (a NaN or an infinity from the game's maths) is
// never hit: a hit at a NaN distance would win over every real one.
TEST_F(PhysicsWorldTest, RaysPassAShapeAtANonFinitePlace) {
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    World fresh;
    GameObject& wall = fresh.CreateObject("Wall");
    wall.SetLocalPosition({0, 0, 5});
    wall.AddComponent<BoxCollider>();
    GameObject& lost = fresh.CreateObject("Lost");
    lost.SetLocalPosition({0, 0, bad});
    lost.AddComponent<SphereCollider>().radius = 0.5f;
    PhysicsWorld& physics = fresh.Service<PhysicsWorld>();
    // The high limit tests both colliders one by one, and zero goes through the grid. The bad
    // place must do no harm in either.
    for (const std::size_t bruteForceLimit : {std::size_t{1000}, std::size_t{0}}) {
      physics.bruteForceLimit = bruteForceLimit;
      const auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f);
      ASSERT_TRUE(hit) << bad << " " << bruteForceLimit;
      EXPECT_EQ(hit->object, &wall) << bad << " " << bruteForceLimit;
      EXPECT_FLOAT_EQ(hit->distance, 4.5f) << bad << " " << bruteForceLimit;
    }
  }
}

TEST_F(PhysicsWorldTest, GridQueriesAndStepsAgreeWithTestingEveryCollider) {
  // A crowd of small shapes and a few large ones, queried both ways.
  std::vector<GameObject*> objects;
  for (int i = 0; i < 400; ++i) {
    GameObject& o = world.CreateObject("O" + std::to_string(i));
    o.SetLocalPosition(
        {world.RandomRange(-20.0f, 20.0f), world.RandomRange(-5.0f, 5.0f), world.RandomRange(-20.0f, 20.0f)});
    // Spreads the objects over layers 0 to 2, so a mask of 1 leaves about a third of them.
    o.layer = i % 3;
    if (i % 2) o.AddComponent<SphereCollider>().radius = world.RandomRange(0.2f, 1.0f);
    else o.AddComponent<BoxCollider>().size = {world.RandomRange(0.2f, 2.0f), 1, world.RandomRange(0.2f, 2.0f)};
    // Multiples of 50 are even and so have a BoxCollider, which makes the pointer valid here. This
    // gives eight long slabs that reach across many small shapes.
    if (i % 50 == 0) o.GetComponent<BoxCollider>()->size = {40, 0.5f, 3};
    objects.push_back(&o);
  }
  for (int q = 0; q < 200; ++q) {
    const glm::vec3 origin(world.RandomRange(-25.0f, 25.0f), world.RandomRange(-6.0f, 6.0f),
                           world.RandomRange(-25.0f, 25.0f));
    // Left at its random length, so the queries also cover directions that are not normalised.
    const glm::vec3 dir(world.RandomRange(-1.0f, 1.0f), world.RandomRange(-1.0f, 1.0f), world.RandomRange(-1.0f, 1.0f));
    const float length = world.RandomRange(0.5f, 30.0f);
    const int mask = q % 4 ? ~0 : 1;
    // Above the number of colliders in the scene, so each is tested; the zero further down forces
    // the grid for the same question.
    physics().bruteForceLimit = 1000;
    auto all = physics().Raycast(origin, dir, length, mask);
    auto overlapAll = physics().OverlapSphere(origin, 2.0f, mask);
    physics().bruteForceLimit = 0;
    auto grid = physics().Raycast(origin, dir, length, mask);
    auto overlapGrid = physics().OverlapSphere(origin, 2.0f, mask);
    ASSERT_EQ(all.has_value(), grid.has_value()) << q;
    if (all) {
      EXPECT_EQ(all->collider, grid->collider) << q;
      EXPECT_FLOAT_EQ(all->distance, grid->distance) << q;
    }
    // Compares the order of the colliders too, so the grid has to return them just as the plain
    // scan does.
    EXPECT_EQ(overlapAll, overlapGrid) << q;
  }

  // Every pair of a volume and the shapes overlapping it is reported.
  GameObject& volume = Volume("Volume", {0, 0, 0}, {10, 10, 10});
  StepOnce();
  std::size_t expected = 0;
  for (GameObject* o : objects) {
    const ColliderShape s = o->GetComponent<Collider>()->WorldShape();
    bool overlaps;
    if (s.kind == ColliderShape::Kind::Sphere)
      overlaps = glm::length(s.center - glm::clamp(s.center, glm::vec3(-5), glm::vec3(5))) <= s.radius;
    else  // unturned boxes: their bounds are the box
      overlaps =
          glm::all(glm::lessThanEqual(s.min, glm::vec3(5))) && glm::all(glm::greaterThanEqual(s.max, glm::vec3(-5)));
    if (overlaps) ++expected;
  }
  // Keeps the comparison from passing on a scene where hardly anything overlaps.
  ASSERT_GT(expected, 10u);
  // This was the first step with the volume in place, so every overlap has produced exactly one
  // call, an Enter.
  EXPECT_EQ(Probe(volume).Take().size(), expected);
}

TEST_F(PhysicsWorldTest, OverlapSphereListsTouchedCollidersInCreationOrder) {
  GameObject& b = world.CreateObject("B");
  // Its centre is farther from the query's centre than that of A, and it is still listed first,
  // having been created first.
  b.SetLocalPosition({1.2f, 0, 0});
  b.AddComponent<SphereCollider>();
  GameObject& a = world.CreateObject("A");
  a.SetLocalPosition({0, 0, -1});
  a.AddComponent<BoxCollider>();
  GameObject& out = world.CreateObject("Out");
  out.SetLocalPosition({3, 0, 0});
  out.AddComponent<SphereCollider>();
  GameObject& masked = world.CreateObject("Masked");
  // Stands right at the centre of the query, so the mask alone keeps it out.
  masked.layer = 4;
  masked.AddComponent<SphereCollider>();
  const auto found = physics().OverlapSphere({0, 0, 0}, 1.0f, ~(1 << 4));
  EXPECT_EQ(found, (std::vector<Collider*>{b.GetComponent<Collider>(), a.GetComponent<Collider>()}));
}

TEST_F(PhysicsWorldTest, QueriesSeeMovesByCodeAtOnceAlsoThroughAParent) {
  GameObject& holder = world.CreateObject("Holder");
  GameObject& box = world.CreateObject("Box", &holder);
  box.AddComponent<BoxCollider>();
  holder.SetLocalPosition({0, 0, 3});
  auto hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);
  // The parent moves while the collider's own local position stays the same, so the query has to
  // notice a change higher up.
  holder.SetLocalPosition({0, 0, 6});  // same phase, no SyncTransforms
  hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 5.5f, 1e-5f);
  EXPECT_EQ(physics().OverlapSphere({0, 0, 6}, 0.1f), std::vector<Collider*>{box.GetComponent<Collider>()});
  holder.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  box.SetLocalPosition({0, 0, 4});  // now 4 along the holder's turned z: world +x
  // The box is at (4, 0, 6) now. A stale place on the z axis would still be hit here.
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
  hit = physics().Raycast({0, 0, 6}, {1, 0, 0}, 10.0f);
  ASSERT_TRUE(hit);
  // The ray starts at the holder, and the near face is half a unit before the centre at 4.
  EXPECT_NEAR(hit->distance, 3.5f, 1e-5f);
}

TEST_F(PhysicsWorldTest, QueriesSeeMovesOfEveryColliderOfAnObjectAlsoOneMadeWhereADestroyedOneWas) {
  GameObject& pair = world.CreateObject("Pair");
  pair.AddComponent<BoxCollider>();
  ASSERT_TRUE(physics().Raycast({0, 0, -5}, {0, 0, 1}, 10.0f));  // the box is in the index
  auto& ball = pair.AddComponent<SphereCollider>();              // a second collider, later
  ball.radius = 2.0f;
  GameObject& gone = world.CreateObject("Gone");
  gone.AddComponent<BoxCollider>();
  gone.SetLocalPosition({-10, 0, 0});
  ASSERT_TRUE(physics().Raycast({-10, 0, -5}, {0, 0, 1}, 10.0f));
  world.Destroy(gone);
  // Carries out the destroy, so the next collider is made after the old one is gone.
  StepOnce();
  GameObject& fresh = world.CreateObject("Fresh");
  fresh.AddComponent<BoxCollider>();
  // The box and the sphere of Pair and the box of Fresh, all at the origin.
  EXPECT_EQ(physics().OverlapSphere({0, 0, 0}, 0.1f).size(), 3u);

  pair.SetLocalPosition({10, 0, 0});  // same phase: both colliders must follow
  fresh.SetLocalPosition({-20, 0, 0});
  // Everything has left the origin, so a hit would come from a place that was not updated.
  EXPECT_FALSE(physics().Raycast({0, 0, -5}, {0, 0, 1}, 10.0f));
  auto hit = physics().Raycast({10, 0, -5}, {0, 0, 1}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &ball);
  // The sphere of radius 2 encloses the box and is met first, at 5 - 2 = 3.
  EXPECT_NEAR(hit->distance, 3.0f, 1e-5f);
  hit = physics().Raycast({10, 5, 0}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &ball);
  hit = physics().Raycast({-20, 0, -5}, {0, 0, 1}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &fresh);
  // Nothing may be left where the destroyed box stood.
  EXPECT_FALSE(physics().Raycast({-10, 0, -5}, {0, 0, 1}, 10.0f));
}

TEST_F(PhysicsWorldTest, GridFollowsMovesDestroysAndNewCollidersBetweenQueries) {
  std::vector<GameObject*> parents, objects;
  for (int i = 0; i < 8; ++i) parents.push_back(&world.CreateObject("P" + std::to_string(i)));
  for (int i = 0; i < 300; ++i) {
    // Every third object hangs under one of the eight parents, so turning a parent moves several
    // colliders that are not touched themselves.
    GameObject& o = world.CreateObject("O" + std::to_string(i), i % 3 ? nullptr : parents[i % 8]);
    o.SetLocalPosition(
        {world.RandomRange(-15.0f, 15.0f), world.RandomRange(-3.0f, 3.0f), world.RandomRange(-15.0f, 15.0f)});
    if (i % 2) o.AddComponent<SphereCollider>().radius = world.RandomRange(0.2f, 1.0f);
    else o.AddComponent<BoxCollider>().size = {world.RandomRange(0.2f, 2.0f), 1, world.RandomRange(0.2f, 2.0f)};
    objects.push_back(&o);
  }
  for (int q = 0; q < 300; ++q) {
    // Code moves things between two queries of one phase: objects, parents, new and destroyed colliders.
    GameObject& o = *objects[static_cast<std::size_t>(world.RandomRange(0, static_cast<int>(objects.size())))];
    o.SetPosition(o.Position() + glm::vec3(world.RandomRange(-4.0f, 4.0f), 0, world.RandomRange(-4.0f, 4.0f)));
    GameObject& p = *parents[static_cast<std::size_t>(q % 8)];
    // Moves the children of this parent without a call on any of them; the next query has to find
    // them at their new places.
    p.SetLocalRotation(glm::angleAxis(world.RandomRange(-3.0f, 3.0f), glm::vec3(0, 1, 0)));
    if (q % 25 == 0) {
      GameObject& fresh = world.CreateObject("New" + std::to_string(q), parents[(q / 25) % 8]);
      fresh.SetLocalPosition({world.RandomRange(-15.0f, 15.0f), 0, world.RandomRange(-15.0f, 15.0f)});
      fresh.AddComponent<BoxCollider>().size = {3, 1, 3};
      objects.push_back(&fresh);
    }
    if (q % 60 == 30) {
      // Happens at q = 30, 90, 150, 210 and 270. The list still has about 300 entries then, so q
      // is a valid index.
      world.Destroy(*objects[static_cast<std::size_t>(q)]);
      // Taken off the list right away, because the pointer is dead once the step below is done and
      // a later round could pick it.
      objects.erase(objects.begin() + q);
      StepOnce();  // the destroy happens at the frame's end
    }
    const glm::vec3 origin(world.RandomRange(-18.0f, 18.0f), world.RandomRange(-3.0f, 3.0f),
                           world.RandomRange(-18.0f, 18.0f));
    const glm::vec3 dir(world.RandomRange(-1.0f, 1.0f), world.RandomRange(-0.2f, 0.2f), world.RandomRange(-1.0f, 1.0f));
    const float length = world.RandomRange(0.5f, 20.0f);
    physics().bruteForceLimit = 100000;
    auto all = physics().Raycast(origin, dir, length);
    auto overlapAll = physics().OverlapSphere(origin, 1.5f);
    physics().bruteForceLimit = 0;
    auto grid = physics().Raycast(origin, dir, length);
    auto overlapGrid = physics().OverlapSphere(origin, 1.5f);
    ASSERT_EQ(all.has_value(), grid.has_value()) << q;
    if (all) {
      EXPECT_EQ(all->collider, grid->collider) << q;
      // Exact equality: whichever way the collider was found, the distance must be the same
      // number.
      EXPECT_EQ(all->distance, grid->distance) << q;
    }
    EXPECT_EQ(overlapAll, overlapGrid) << q;
  }
}

// Rays along the axes (with other components of either sign of zero) through a
// crowd dense enough that its cells hold many shapes each, after some shapes moved
// a little (within their cells) and some far, find what testing every collider finds.
TEST_F(PhysicsWorldTest, AxisRaysThroughAMovedCrowdAgreeWithTestingEveryCollider) {
  std::vector<GameObject*> objects;
  for (int i = 0; i < 300; ++i) {
    GameObject& o = world.CreateObject("O" + std::to_string(i));
    o.SetLocalPosition(
        {world.RandomRange(-6.0f, 6.0f), world.RandomRange(-2.0f, 2.0f), world.RandomRange(-6.0f, 6.0f)});
    if (i % 2) o.AddComponent<SphereCollider>().radius = world.RandomRange(0.2f, 0.6f);
    else o.AddComponent<BoxCollider>().size = glm::vec3(world.RandomRange(0.3f, 1.2f));
    objects.push_back(&o);
  }
  // Builds the index before anything moves, so that the moves below have to be worked into an
  // existing grid.
  ASSERT_TRUE(physics().Raycast({-20, 0, 0}, {1, 0, 0}, 40.0f));  // the index is built
  // A small shift for every third object and a large one for every seventh; some objects, such as
  // the one at index 15, get both.
  for (std::size_t i = 0; i < objects.size(); i += 3)
    objects[i]->SetPosition(objects[i]->Position() + glm::vec3(0.3f, 0, -0.3f));
  for (std::size_t i = 1; i < objects.size(); i += 7)
    objects[i]->SetPosition(objects[i]->Position() + glm::vec3(3.0f, 0, 0));
  // The zeros come in both signs because dividing by -0.0 gives minus infinity where 0.0 gives
  // plus infinity, which could send a ray along an axis through the wrong cells.
  const glm::vec3 axes[] = {{1, 0, 0}, {-1, -0.0f, 0}, {0, 1, 0}, {-0.0f, -1, -0.0f}, {0, 0, 1}, {0, -0.0f, -1}};
  int hits = 0;
  for (int q = 0; q < 240; ++q) {
    const glm::vec3 origin(world.RandomRange(-9.0f, 9.0f), world.RandomRange(-3.0f, 3.0f),
                           world.RandomRange(-9.0f, 9.0f));
    const glm::vec3 dir = axes[q % 6];
    const float length = world.RandomRange(1.0f, 12.0f);
    physics().bruteForceLimit = 100000;
    const auto all = physics().Raycast(origin, dir, length);
    physics().bruteForceLimit = 0;
    const auto grid = physics().Raycast(origin, dir, length);
    ASSERT_EQ(all.has_value(), grid.has_value()) << q;
    if (!all) continue;
    ++hits;
    EXPECT_EQ(all->collider, grid->collider) << q;
    EXPECT_EQ(all->distance, grid->distance) << q;
    EXPECT_EQ(all->normal, grid->normal) << q;
  }
  // Two misses agree as well, so a fair number of real hits is required for the comparison to mean
  // something.
  EXPECT_GT(hits, 40);
}

}  // namespace
}  // namespace cb
