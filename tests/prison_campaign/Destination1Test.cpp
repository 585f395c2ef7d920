/*
 * Sends walkers into trigger volumes and checks what each volume does to the running level. A test
 * plays a level, builds a volume with MakeVolume, sets the flags that choose its stage and calls
 * Enter, which is what makes the volume act, so flags and references must be in place before it.
 * The checks then read scene objects, the manager and events objects, and the recorded faults.
 * Stages with a delayed part are checked again just before and just after that part is due.
 */
#include "prison_campaign/Destination1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/minimap/Minimap.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/view/Camera.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/packages/fps/WeaponSet.h"
#include "prison_campaign/PrisonSceneFixture.h"

namespace cb::testing {
namespace {

using Stage = Destination1::Stage;

// A volume made in the running level, its references filled with fresh objects,
// and a walker tagged "Player" that enters it through the physics.
class Destination1Test : public PrisonSceneTest {
 protected:
  // Returns a volume with its stage flags at their defaults, which choose the conversation. The
  // objects it refers to start inactive, so a later ActiveSelf check shows that the stage switched
  // them on. The fields fpsplayer, clothstatemet, cubeposition and NewEnemy are left for the tests
  // that need them.
  Destination1& MakeVolume(const char* name = "Volume") {
    GameObject& o = world().CreateObject(name);
    o.SetPosition({500.0f + 20.0f * static_cast<float>(volumes_++), 0, 500});  // apart: a walker enters one only
    auto& box = o.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {4, 4, 4};
    auto& d = o.AddComponent<Destination1>();
    d.nextdestination = &Inactive("Next");
    d.cam = &Inactive("Cutaway Camera");
    d.fadeimg = &Inactive("Fade");
    d.Democar = &Inactive("Demo Car");
    // The level 27 ending is checked by this state's name, so the animator has to own a state
    // called exactly that.
    AnimatorState victory;
    victory.name = "Victory 0";
    d.Democar->AddComponent<Animator>().states.push_back(victory);
    // Two entries, because leaving the car places the player at entry 0 and the cash machine at
    // entry 1.
    d.positions = {&Spot("Spot 0", {10, 1, 10}), &Spot("Spot 1", {20, 1, 20})};
    // The volume looks up its Player object by name during this frame, so a level must already be
    // playing when MakeVolume is called.
    Frame();  // its first frame
    return d;
  }
  GameObject& Inactive(const std::string& name) { return world().CreateObject(name, nullptr, false); }
  GameObject& Spot(const std::string& name, glm::vec3 at) {
    GameObject& o = world().CreateObject(name);
    o.SetPosition(at);
    return o;
  }
  // Moves the walker (or someone else) into the volume and runs the physics.
  void Enter(Destination1& d, const char* tag = "Player") {
    // A new walker is made on each call and left where it stands, so a second Enter is a fresh
    // entry and not a continued stay.
    GameObject& who = world().CreateObject(std::string("Walker ") + tag);
    who.tag = tag;
    who.AddComponent<BoxCollider>();
    // Kinematic, so gravity and contacts do not carry the walker out of the volume.
    who.AddComponent<Rigidbody>().isKinematic = true;
    who.SetPosition(d.gameObject().Position());
    // Frame counts frames while Frames counts seconds. Delays begin during these two frames, and
    // the 0.1 s margins in the timed checks absorb the difference.
    Frame(2);
  }
  // Counts how often volumes have logged their reaction. The qualified name picks the function
  // that takes a trace kind, since plain Events() gives the scene's events object here.
  int ParkPoints() {
    const auto logs = ShippedSceneTest::Events(TraceKind::Log);
    return static_cast<int>(std::count(logs.begin(), logs.end(), "park point"));
  }
  bool SuccessShown() { return Object("/Success Panel").ActiveSelf(); }

 private:
  // Keeps counting across Play calls within one test. The first volume stands at x = 500 and the
  // second at 520, and with boxes 4 wide that leaves 16 units between them.
  int volumes_ = 0;
};

TEST_F(Destination1Test, StageChoiceFirstMatchWins) {
  struct Case {
    bool last, enemyon, forcar, atm, playertocar, cloths, Stones;
    Stage expected;
  };
  // Columns follow the field order of the struct, which is not the order of precedence: atm stands
  // before playertocar, yet with both set the result is IntoCar. From the all-true row down to
  // EndOfLevel, the winning flag is cleared in turn to reveal the next one: enemyon, forcar,
  // playertocar, atm, cloths, Stones, last. Conversation is what remains when no flag is set.
  const Case cases[] = {
      {false, false, false, false, false, false, false, Stage::Conversation},
      {true, true, true, true, true, true, true, Stage::EnemyRelease},
      {false, true, false, false, false, false, false, Stage::EnemyRelease},
      {true, false, true, true, true, true, true, Stage::OutOfCar},
      {true, false, false, true, true, true, true, Stage::IntoCar},
      {true, false, false, true, false, true, true, Stage::CashMachine},
      {true, false, false, false, false, true, true, Stage::Clothes},
      {true, false, false, false, false, false, true, Stage::Stones},
      {true, false, false, false, false, false, false, Stage::EndOfLevel},
      {false, false, false, false, false, true, false, Stage::Clothes},
  };
  // No scene is loaded, as the choice needs only the flags.
  Destination1 d;
  for (const Case& c : cases) {
    d.last = c.last, d.enemyon = c.enemyon, d.forcar = c.forcar, d.atm = c.atm;
    d.playertocar = c.playertocar, d.cloths = c.cloths, d.Stones = c.Stones;
    EXPECT_EQ(d.ChosenStage(), c.expected)
        << c.last << c.enemyon << c.forcar << c.atm << c.playertocar << c.cloths << c.Stones;
  }
}

TEST_F(Destination1Test, OnlyThePlayerSetsItOff) {
  Play(3);
  Destination1& d = MakeVolume();
  d.last = true;
  // The same volume takes both entries, so the wrong tag must not use it up before the player
  // arrives.
  Enter(d, "Enemy");
  EXPECT_TRUE(d.gameObject().ActiveSelf());
  EXPECT_EQ(ParkPoints(), 0);
  EXPECT_FALSE(SuccessShown());
  Enter(d);
  EXPECT_EQ(ParkPoints(), 1);
  EXPECT_TRUE(SuccessShown());
  EXPECT_FALSE(d.gameObject().ActiveSelf());
}

TEST_F(Destination1Test, EnemyReleaseOnlyReleases) {
  Play(3);
  Destination1& empty = MakeVolume("Empty");
  empty.enemyon = true;
  // With last set as well, an empty enemy stage that fell through to the end of the level would
  // show the success panel.
  empty.last = true;
  Enter(empty);
  EXPECT_TRUE(empty.gameObject().ActiveSelf()) << "an empty NewEnemy leaves the volume armed";
  EXPECT_FALSE(SuccessShown());

  Destination1& d = MakeVolume();
  d.enemyon = true;
  // Loses to enemyon, so the fade image and the next destination must stay inactive below.
  d.forcar = true;
  d.NewEnemy = {&Inactive("Enemy A"), &Inactive("Enemy B")};
  Enter(d);
  EXPECT_TRUE(d.NewEnemy[0]->ActiveSelf());
  EXPECT_TRUE(d.NewEnemy[1]->ActiveSelf());
  EXPECT_FALSE(d.gameObject().ActiveSelf());
  EXPECT_FALSE(d.nextdestination->ActiveSelf());
  EXPECT_FALSE(d.fadeimg->ActiveSelf()) << "nothing of the out-of-car stage";
  EXPECT_EQ(Manager().custom->clip.name, "enemyappear");
}

TEST_F(Destination1Test, ConversationHidesTheControls) {
  Play(3);
  // Replaces the scene's list with a single inactive entry, so that its activation can only come
  // from this stage.
  Events().Convers = {&Inactive("Conversation")};
  Destination1& d = MakeVolume();
  Enter(d);
  EXPECT_TRUE(Events().Convers[0]->ActiveSelf());
  EXPECT_FALSE(Comp<Canvas>("/FPS Controls").Enabled());
  EXPECT_FALSE(d.gameObject().ActiveSelf());
  EXPECT_FALSE(d.nextdestination->ActiveSelf()) << "the conversation's end carries the level on";
}

// Levels and how long after the end volume the level is won.
TEST_F(Destination1Test, EndOfLevelDelaysByLevel) {
  struct Case {
    int level;
    double delay;
    bool staysArmed;
  };
  // Levels 3 and 20 are won on entry, level 6 after 10 s and the rest after 4 s. Only level 19
  // keeps its volume active afterwards.
  for (const Case c :
       {Case{3, 0, false}, Case{20, 0, false}, Case{6, 10, false}, Case{11, 4, false}, Case{12, 4, false},
        Case{13, 4, false}, Case{14, 4, false}, Case{19, 4, true}, Case{27, 4, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Play(c.level);
    // Filled only where the scene has no fade of its own, so a level that has one is tested with
    // it.
    if (!Events().fade.Get()) Events().fade = &Inactive("Events Fade");
    Destination1& d = MakeVolume();
    d.last = true;
    Enter(d);
    ASSERT_EQ(world().FaultCount(), 0u) << Faults();
    if (c.delay > 0) {
      // For level 6 this checks at 9.9 s and again at 10.1 s. Levels without a delay skip the wait
      // and must show success straight after Enter.
      Frames(c.delay - 0.1);
      EXPECT_FALSE(SuccessShown());
      Frames(0.2);
    }
    EXPECT_TRUE(SuccessShown());
    EXPECT_EQ(d.gameObject().ActiveSelf(), c.staysArmed);
  }
}

TEST_F(Destination1Test, EndOfLevelByLevelShowsItsScene) {
  // Each part below plays its own level and uses only the volume it made there.
  Play(6);
  Destination1& glass = MakeVolume();
  glass.last = true;
  Enter(glass);
  EXPECT_TRUE(Comp<Animator>("/Props/Glass").Enabled());
  EXPECT_TRUE(glass.cam->ActiveSelf());
  EXPECT_TRUE(glass.nextdestination->ActiveSelf());

  Play(14);
  Events().fade = &Inactive("Events Fade");
  Destination1& car = MakeVolume();
  car.last = true;
  Enter(car);
  EXPECT_TRUE(Events().fade->ActiveSelf());
  EXPECT_TRUE(car.Democar->ActiveSelf());
  EXPECT_FALSE(Shown("/Dashboard"));
  EXPECT_FALSE(Object("/Car").ActiveSelf()) << "level 14 also puts the car away";
  EXPECT_TRUE(Comp<Rigidbody>("/Car").isKinematic);

  Play(27);
  Destination1& victory = MakeVolume();
  victory.last = true;
  Enter(victory);
  EXPECT_TRUE(victory.Democar->GetComponent<Animator>()->IsInState("Victory 0"));
  // A far plane this close leaves the player's camera next to nothing to draw. The stages that
  // return the view to the player are checked for 200 instead.
  EXPECT_FLOAT_EQ(Comp<Camera>("/FPS Main/Player/FPS Camera").farClipPlane, 0.1f);

  Play(19);
  Destination1& again = MakeVolume();
  again.last = true;
  Enter(again);
  EXPECT_FALSE(Object("/Car").ActiveSelf());
  EXPECT_TRUE(again.gameObject().ActiveSelf());
}

TEST_F(Destination1Test, IntoTheCarHidesTheItemsAtOnceOnlyInLevel17) {
  for (const auto& [level, delay] : {std::pair{17, 0.0}, std::pair{9, 1.0}}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Play(level);
    // Switched on first, so that finding them inactive later proves the stage hid them.
    for (const ObjectRef& item : Manager().FPS_items) item->SetActive(true);
    Destination1& d = MakeVolume();
    d.playertocar = true;
    d.atm = true;  // into the car wins over the cash machine
    d.last = true;
    Enter(d);
    ASSERT_EQ(world().FaultCount(), 0u) << Faults();
    EXPECT_FALSE(d.gameObject().ActiveSelf());
    EXPECT_TRUE(Object("/Car").ActiveSelf());
    EXPECT_TRUE(Shown("/Vehicle Camera"));
    EXPECT_FALSE(Comp<Rigidbody>("/Car").isKinematic);
    // Hearing moves with the view: the vehicle camera's listener goes on and the player camera's
    // goes off, so the two are not enabled together. Leaving the car is checked for the reverse.
    EXPECT_TRUE(Comp<AudioListener>("/Vehicle Camera").Enabled());
    EXPECT_FALSE(Comp<AudioListener>("/FPS Main/Player/FPS Camera").Enabled());
    EXPECT_FALSE(Comp<Canvas>("/FPS Controls").Enabled());
    EXPECT_FALSE(SuccessShown());
    if (level == 17) {
      EXPECT_EQ(Object("/Car").Position().x, Object("/Car Positions/Car 4").Position().x);  // then it drops
      EXPECT_EQ(Object("/Car").Position().z, Object("/Car Positions/Car 4").Position().z);
    }
    if (delay > 0) {
      // At 0.9 s the items must still be there in level 9. Level 17 has no delay and goes directly
      // to the check that they are hidden.
      Frames(delay - 0.1);
      EXPECT_TRUE(Object("/FPS Items/Item 0").ActiveSelf());
      Frames(0.2);  // still fires though the volume is inactive
    }
    for (const ObjectRef& item : Manager().FPS_items) EXPECT_FALSE(item->ActiveSelf()) << item->name;
  }
}

TEST_F(Destination1Test, OutOfTheCarInLevel0) {
  Play(0);
  Destination1& d = MakeVolume();
  d.forcar = true;
  // Set against forcar to show that getting out wins over getting in.
  d.playertocar = true;
  d.fpsplayer = &Inactive("Extra Player");
  Enter(d);
  ASSERT_EQ(world().FaultCount(), 0u) << Faults();
  EXPECT_FALSE(Object("/Car").ActiveSelf());
  EXPECT_TRUE(d.Democar->ActiveSelf());
  EXPECT_TRUE(d.fpsplayer->ActiveSelf());
  EXPECT_TRUE(Shown("/FPS Main"));
  for (const ObjectRef& item : Manager().FPS_items) EXPECT_TRUE(item->ActiveSelf()) << item->name;
  EXPECT_EQ(Comp<WeaponSet>("/FPS Main/Player/FPS Camera/Weapons").firstWeapon, 4);
  EXPECT_TRUE(Comp<Weapon>("/FPS Main/Player/FPS Camera/Weapons/Pistol").owned);
  EXPECT_TRUE(Comp<AudioListener>("/FPS Main/Player/FPS Camera").Enabled());
  EXPECT_FALSE(Comp<AudioListener>("/Vehicle Camera").Enabled());
  EXPECT_FLOAT_EQ(Comp<Camera>("/FPS Main/Player/FPS Camera").farClipPlane, 200.0f);
  // The first placement spot, at (10, 1, 10).
  EXPECT_EQ(Object("/FPS Main/Player").Position(), d.positions[0]->Position());
  // The map must follow the player's camera from here on, since the car has just been put away.
  EXPECT_EQ(Comp<Minimap>("/Minimap").target.Get(), &Object("/FPS Main/Player/FPS Camera"));
  EXPECT_TRUE(Shown("/HUD/Crosshair"));
  EXPECT_TRUE(d.nextdestination->ActiveSelf());
  EXPECT_FALSE(d.gameObject().ActiveSelf());
}

TEST_F(Destination1Test, Level10SwitchesTheCharacterOfItem5) {
  Play(10);
  GameObject& item5 = Object("/FPS Items/Item 5");
  FPSPlayer& character = *item5.GetComponent<FPSPlayer>();
  // The component has to start disabled, or finding it enabled after the stage would prove
  // nothing.
  ASSERT_FALSE(character.Enabled());
  Destination1& out = MakeVolume();
  out.forcar = true;
  Enter(out);
  EXPECT_TRUE(character.Enabled());
  EXPECT_FALSE(item5.ActiveSelf()) << "level 10 switches the component, not the object";
  EXPECT_TRUE(Object("/FPS Items/Item 6").ActiveSelf());
  Destination1& in = MakeVolume();
  in.playertocar = true;
  Enter(in);
  // Long enough for the one-second delay with which the items are hidden in level 9.
  Frames(1.1);
  EXPECT_FALSE(character.Enabled());
  EXPECT_FALSE(Object("/FPS Items/Item 6").ActiveSelf());
}

TEST_F(Destination1Test, CashMachineCutaway) {
  Play(9);
  Destination1& d = MakeVolume();
  d.atm = true;
  // Loses to atm, so the cutaway must run and not the clothes stage.
  d.cloths = true;
  Enter(d);
  EXPECT_TRUE(d.cam->ActiveSelf());
  EXPECT_FALSE(Comp<Canvas>("/FPS Controls").Enabled());
  // The next destination opens on entry and does not wait for the cutaway to finish.
  EXPECT_TRUE(d.nextdestination->ActiveSelf());
  EXPECT_FALSE(d.gameObject().ActiveSelf());
  // The cutaway lasts 3 s. Its end switches the camera off, shows the bag, moves the player to the
  // second spot and gives the controls back, although the volume is already inactive.
  Frames(2.9);
  EXPECT_FALSE(Object("/Props/Bag").ActiveSelf());
  Frames(0.2);
  EXPECT_FALSE(d.cam->ActiveSelf());
  EXPECT_TRUE(Object("/Props/Bag").ActiveSelf());
  EXPECT_EQ(Object("/FPS Main/Player").Position(), d.positions[1]->Position());
  EXPECT_TRUE(Comp<Canvas>("/FPS Controls").Enabled());
  EXPECT_FLOAT_EQ(Comp<Camera>("/FPS Main/Player/FPS Camera").farClipPlane, 200.0f);
}

// The clothes notice shows for 2 s whatever the level's clothes stage does.
TEST_F(Destination1Test, ClothesAndPropsByLevelWithTheirNotice) {
  // The first four levels each have a prop or conversation of their own, while level 9 stands for
  // those that change the outfit instead.
  for (const int level : {4, 5, 13, 18, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Play(level);
    Events().Convers = {&Inactive("Conversation")};
    Destination1& d = MakeVolume();
    d.cloths = true;
    d.Stones = true;
    d.last = true;
    d.clothstatemet = &Inactive("Notice");
    Material* pent = world().FindMaterial("pent");
    // Starts each pass from the black outfit, so the striped texture at the end can only have come
    // from this stage.
    pent->CopyPropertiesFrom(*world().FindMaterial("blackpent"));
    Enter(d);
    ASSERT_EQ(world().FaultCount(), 0u) << Faults();
    EXPECT_TRUE(d.fadeimg->ActiveSelf());
    EXPECT_TRUE(d.nextdestination->ActiveSelf());
    EXPECT_FALSE(d.gameObject().ActiveSelf());
    EXPECT_FALSE(SuccessShown());
    // The checks from here to the outfit run in every level, so a level that switched on another
    // one's prop would fail too. Level 4 swaps the demo hammer for the real one, and the others
    // leave the demo hammer showing.
    EXPECT_EQ(Object("/Props/Hammer").ActiveSelf(), level == 4);
    EXPECT_EQ(Object("/Props/Hammer Demo").ActiveSelf(), level != 4);
    EXPECT_EQ(Object("/Props/Shovel").ActiveSelf(), level == 5);
    EXPECT_EQ(Object("/Props/Flowers").ActiveSelf(), level == 13);
    EXPECT_EQ(Events().Convers[0]->ActiveSelf(), level == 18);
    EXPECT_EQ(pent->mainTexture == "prison_stripes", level == 9) << "the prison outfit where no prop is switched";
    EXPECT_TRUE(d.clothstatemet->ActiveSelf());
    // The volume is inactive by now, so the notice's 2 s timer has to keep running without it.
    Frames(1.9);
    EXPECT_TRUE(d.clothstatemet->ActiveSelf());
    Frames(0.2);
    EXPECT_FALSE(d.clothstatemet->ActiveSelf());
  }
}

TEST_F(Destination1Test, StoneSpotAndTheLateTurn) {
  Play(4);
  Destination1& d = MakeVolume();
  d.Stones = true;
  // Stones wins over this flag, so the stage under test is the stone spot and not the end of the
  // level.
  d.last = true;
  GameObject& cube = Spot("Cube", {0, 0, 0});
  // The angles are in radians, so the cube is turned about 57 degrees around the vertical axis,
  // away from where the camera is expected to face at first.
  cube.SetRotation(glm::quat(glm::vec3(0, 1.0f, 0)));
  d.cubeposition = &cube;
  // Moves the player somewhere arbitrary, so that standing at the start spot afterwards proves the
  // stage placed it there.
  Object("/FPS Main/Player").SetPosition({7, 7, 7});
  Enter(d);
  EXPECT_TRUE(Events().stonefiler->ActiveSelf());
  EXPECT_TRUE(Events().MainGatecollider->ActiveSelf());
  EXPECT_TRUE(d.cam->ActiveSelf());
  EXPECT_EQ(Object("/FPS Main/Player").Position(), Object("/Start 04").Position());
  EXPECT_FALSE(Comp<Canvas>("/FPS Controls").Enabled());
  EXPECT_FALSE(d.gameObject().ActiveSelf());
  GameObject& camera = Object("/FPS Main/Player/FPS Camera");
  EXPECT_EQ(d.Player.Get(), &camera) << "found by name at the first frame";
  // The turn comes 1 s after entry, later than the rest of the stage, so the camera must still
  // differ from the cube at 0.9 s and match it at 1.1 s.
  Frames(0.9);
  EXPECT_NE(camera.Rotation(), cube.Rotation());
  Frames(0.2);
  // The difference is taken component by component, so the camera must hold the cube's own
  // quaternion and not its negation, which would describe the same turn.
  EXPECT_LT(glm::length(camera.Rotation() - cube.Rotation()), 1e-5f);
}

// A list too short for the stage is reported naming the volume and the field; the
// game goes on.
TEST_F(Destination1Test, MissingPlacementIsReportedAndPlayGoesOn) {
  Play(3);
  Destination1& d = MakeVolume("Broken Volume");
  d.forcar = true;
  // Getting out of the car needs entry 0, so an empty list is already too short.
  d.positions.clear();
  Enter(d);
  ASSERT_EQ(world().FaultCount(), 1u);
  const std::string fault = Faults();
  EXPECT_NE(fault.find("Broken Volume"), std::string::npos) << fault;
  EXPECT_NE(fault.find("Destination1"), std::string::npos) << fault;
  EXPECT_NE(fault.find("positions"), std::string::npos) << fault;
  // The walker is still inside the volume, and ten more frames must not report the same fault
  // again.
  Frame(10);
  EXPECT_EQ(world().FaultCount(), 1u);
}

// A manager list too short for the level's car placement is reported as the
// manager's field, from the volume that needed it.
TEST_F(Destination1Test, ShortCarpositionIsReportedAsTheManagersField) {
  Play(17);
  // Leaves entries 0 to 2, while level 17 places the car at entry 4, which is the index the fault
  // text must name.
  Manager().Carposition.resize(3);
  Destination1& d = MakeVolume("Lot Volume");
  d.playertocar = true;
  Enter(d);
  ASSERT_EQ(world().FaultCount(), 1u);
  const std::string fault = Faults();
  EXPECT_NE(fault.find("Lot Volume"), std::string::npos) << fault;
  EXPECT_NE(fault.find("LevelManagerMasterFirst.Carposition"), std::string::npos) << fault;
  EXPECT_NE(fault.find("has no entry 4"), std::string::npos) << fault;
}

}  // namespace
}  // namespace cb::testing
