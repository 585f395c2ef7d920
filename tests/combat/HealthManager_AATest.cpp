/*
 * Builds characters and hitting objects in a bare world and checks how HealthManager_AA answers
 * damage that comes as a trigger collider, a solid contact, a number or a call without arguments.
 * One set of helpers wires up the victim and another the attacker's side, and the tests call the
 * hit methods directly, so no physical overlap is needed. A frame must run between building a
 * character and hitting it, because hp is filled from HP at the start. Results are read from hp,
 * the animator's triggers, the bar and its holder, and the sounds played; delayed effects are
 * reached by running the world on.
 */
#include "combat/HealthManager_AA.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "CombatTestKit.h"
#include "platform/engine/physics/Collision.h"
#include "platform/engine/view/Camera.h"

namespace cb {
namespace {

using namespace combat_test;

// Shortcuts to the parts of one test character, all held by the world. The field ped stays null
// unless the tag is "Flesh", so tests must check it before use when the tag varies.
struct Character {
  GameObject* object = nullptr;
  HealthManager_AA* health = nullptr;
  Animator* anim = nullptr;
  GameObject* barHolder = nullptr;
  Image* bar = nullptr;
  FightingPed_AA* ped = nullptr;
};

// A character with a health bar (an image under a holder that starts hidden) and,
// when tagged "Flesh", a fighter.
Character MakeCharacter(World& world, const std::string& tag, int hp = 100) {
  Character c;
  c.object = &world.CreateObject("Character");
  c.object->tag = tag;
  c.anim = &AddCharacterAnimator(*c.object);
  // The holder starts inactive, so a test that later finds it active knows that a hit showed it.
  c.barHolder = &world.CreateObject("BarHolder", nullptr, false);
  c.bar = &world.CreateObject("Bar", c.barHolder).AddComponent<Image>();
  if (tag == "Flesh") {
    c.ped = &c.object->AddComponent<FightingPed_AA>();
    c.ped->SetEnabled(false);  // only its dead flag is looked at here
  }
  // This child's offset is the push: a solid hit moves an "Enemy" by 0.5 along -z, the number the
  // push tests rely on.
  if (tag == "Enemy") world.CreateObject("Hittransform", c.object).SetLocalPosition(glm::vec3(0, 0, -0.5f));
  c.health = &c.object->AddComponent<HealthManager_AA>();
  c.health->HP = hp;
  c.health->HealthBar = c.bar;
  // The tag matches the one MakeHitter gives its objects; solid contacts with other tags are
  // ignored.
  c.health->EnemyTag = "Hit";
  // The two clip lists hold one differently named sound each, so counting by name tells which list
  // a reaction drew from.
  c.health->clips = {AudioClip{"punch"}};
  c.health->gunhitclips = {AudioClip{"thud"}};
  return c;
}

// A hitting object: tagged "Hit", a trigger sphere and a damage giver.
GameObject& MakeHitter(World& world, int damage, glm::vec3 at = {50, 0, 50}) {
  // The default position is far from the character at the origin, so physics adds no hit of its
  // own to the ones the tests deliver by hand.
  GameObject& o = world.CreateObject("Hitter");
  o.tag = "Hit";
  o.SetPosition(at);
  o.AddComponent<SphereCollider>().isTrigger = true;
  o.AddComponent<damageGiver>().DamageToGive = damage;
  return o;
}

// Only the collider, the object and the point are filled in. The collider is null when the other
// object has none, as with the rock in the push test.
Collision ContactWith(GameObject& other, glm::vec3 point) {
  Collision c;
  c.collider = other.GetComponent<Collider>();
  c.gameObject = &other;
  c.point = point;
  return c;
}

class HealthTest : public CombatTest {};

TEST_F(HealthTest, StartsFullWithAFullBar) {
  Character c = MakeCharacter(world, "Enemy", 80);
  // A wrong value is set first, so the full bar must come from the component's start and not from
  // the image's own default.
  c.bar->SetFillAmount(0.2f);
  Frames(world, 1);
  EXPECT_EQ(c.health->hp, 80);
  EXPECT_FLOAT_EQ(c.bar->FillAmount(), 1.0f);
}

TEST_F(HealthTest, VolumeHitsTestDeathBeforeTakingDamage) {
  Character c = MakeCharacter(world, "Player");
  GameObject& fist = MakeHitter(world, 50);
  Frames(world, 1);
  struct Step {
    int hp;
    float fill;
    bool dead;
  };
  // From 100, hits of 50 give 50, 0 and -50. The second hit finds 50 left and does not kill; the
  // third finds 0 and does. The bar's fill stops at 0 while hp goes on down.
  const Step steps[] = {{50, 0.5f, false}, {0, 0.0f, false}, {-50, 0.0f, true}};
  for (const Step& s : steps) {
    // No frame runs between the steps to use up the trigger, so it is cleared by hand; otherwise
    // the first hit's trigger would still be set on the fatal one.
    c.anim->ResetTrigger("Bodyhit");
    c.health->OnHit(*fist.GetComponent<Collider>());
    EXPECT_EQ(c.health->hp, s.hp);
    EXPECT_FLOAT_EQ(c.bar->FillAmount(), s.fill);
    EXPECT_EQ(c.anim->GetTrigger("Dead"), s.dead);
    EXPECT_EQ(c.anim->GetTrigger("Bodyhit"), !s.dead) << "a hit on a living character plays the body hit";
  }
  EXPECT_EQ(CountSounds(world, "punch"), 3);
  EXPECT_EQ(CountSounds(world, "thud"), 1) << "the death sound";
}

// One integer hit and its outcome. Unlike the volume hit, this form tests health after
// subtracting: 30 - 30 = 0 dies at once, while 30 - 29 = 1 lives.
struct IntHitCase {
  std::string tag;
  int hpBefore;
  int dmg;
  bool dies;
};
class IntegerHitTest : public CombatTestWithParam<IntHitCase> {};

TEST_P(IntegerHitTest, DiesInTheSameCallOnceHealthRunsOut) {
  const IntHitCase p = GetParam();
  Character c = MakeCharacter(world, p.tag);
  Frames(world, 1);
  // Set after the first frame, because the start copies HP into hp and would overwrite an earlier
  // value.
  c.health->hp = p.hpBefore;
  c.health->OnHit(p.dmg);
  EXPECT_EQ(c.health->hp, p.hpBefore - p.dmg);
  EXPECT_EQ(c.anim->GetTrigger("Dead"), p.dies);
  if (c.ped) {
    EXPECT_EQ(c.ped->dead, p.dies);
  }
  EXPECT_EQ(CountSounds(world, "punch"), 1);
}

INSTANTIATE_TEST_SUITE_P(Hits, IntegerHitTest,
                         ::testing::Values(IntHitCase{"Player", 30, 30, true}, IntHitCase{"Player", 30, 29, false},
                                           IntHitCase{"Flesh", 10, 50, true}, IntHitCase{"Flesh", 60, 10, false},
                                           IntHitCase{"Enemy", 10, 50, false}));  // "Enemy" has no death here

TEST_F(HealthTest, TheIntegerHitWithAnEffectSpawnsItAndKeepsIt) {
  Character c = MakeCharacter(world, "Player");
  GameObject& spark = world.CreateObject("Spark");
  Frames(world, 1);
  // Called by name with one integer, the way a message would arrive, which has to pick the integer
  // form among the OnHit overloads.
  world.InvokeByName(*c.health, "OnHit", 20);
  EXPECT_EQ(c.health->hp, 80);
  // Takes 80 to -20, so the character dies in this call. The copy of the effect must still be
  // there 2 s later, unlike the one from a solid hit, which goes after half a second.
  c.health->OnHit(100, &spark, {1, 2, 3}, Yaw(90));
  EXPECT_TRUE(c.anim->GetTrigger("Dead"));
  RunFor(world, 2.0);
  int copies = 0;
  for (GameObject* o : world.AllObjects())
    if (o->name == "Spark" && o != &spark) {
      ++copies;
      EXPECT_NEAR(glm::distance(o->Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    }
  EXPECT_EQ(copies, 1);
}

TEST_F(HealthTest, TheArgumentlessHitKills) {
  Character c = MakeCharacter(world, "Flesh");
  Frames(world, 1);
  world.InvokeByName(*c.health, "OnHit");
  // The call without arguments leaves hp at exactly 0, whatever it was before, and runs the death
  // in the same call.
  EXPECT_EQ(c.health->hp, 0);
  EXPECT_TRUE(c.ped->dead);
}

TEST_F(HealthTest, AFleshDeathStopsTheFighterPlaysTheDeathAndHidesItFourSecondsLater) {
  Character c = MakeCharacter(world, "Flesh");
  Frames(world, 1);
  c.health->Die();
  EXPECT_TRUE(c.ped->dead);
  EXPECT_EQ(c.anim->GetInteger("type"), 2);
  // The animator needs a frame to turn the trigger into the "Dead" state.
  Frames(world, 1);
  EXPECT_EQ(c.anim->CurrentState(), "Dead");
  EXPECT_EQ(CountSounds(world, "thud"), 1);
  // Together with the frame above, the two checks fall just before and just after 4 s.
  RunFor(world, 3.9);
  EXPECT_TRUE(c.object->ActiveSelf());
  RunFor(world, 0.2);
  EXPECT_FALSE(c.object->ActiveSelf());
}

TEST_F(HealthTest, AnyOtherTagDiesWithoutEffect) {
  Character c = MakeCharacter(world, "Enemy");
  Frames(world, 1);
  c.health->Die();
  EXPECT_FALSE(c.anim->GetTrigger("Dead"));
  EXPECT_EQ(CountSounds(world, "thud"), 0);
  // Five seconds is longer than the fighter's 4 s hide, so a hide scheduled for the wrong tag
  // would show up here.
  RunFor(world, 5.0);
  EXPECT_TRUE(c.object->ActiveSelf());
}

TEST_F(HealthTest, AnEnemyAtZeroStillTakesHitsButNoLongerReacts) {
  Character c = MakeCharacter(world, "Enemy");
  GameObject& fist = MakeHitter(world, 30);
  GameObject& spark = world.CreateObject("Spark");
  fist.GetComponent<damageGiver>()->HitFx = &spark;
  Frames(world, 1);
  // Health is put straight to 0 to reach the spent state without hits that would show the bar or
  // leave sounds behind.
  c.health->hp = 0;
  // At zero, a solid hit still costs 30 and still gives its sound and effect, but the push and the
  // bar are skipped.
  c.health->OnHit(ContactWith(fist, {0, 1, 1}));
  EXPECT_EQ(c.health->hp, -30);
  EXPECT_FALSE(c.barHolder->ActiveSelf());
  EXPECT_NEAR(glm::length(c.object->Position()), 0.0f, 1e-6f) << "not pushed";
  EXPECT_EQ(CountSounds(world, "thud"), 1);
  int sparks = 0;
  for (GameObject* o : world.AllObjects()) sparks += o->name == "Spark" && o != &spark;
  EXPECT_EQ(sparks, 1);

  // The volume hit likewise only subtracts and sounds. It is the one that plays "punch"; the solid
  // hit before it played "thud", so the count is 1.
  c.health->OnHit(*fist.GetComponent<Collider>());
  EXPECT_EQ(c.health->hp, -60);
  EXPECT_FALSE(c.anim->GetTrigger("Bodyhit"));
  EXPECT_FALSE(c.barHolder->ActiveSelf());
  EXPECT_EQ(CountSounds(world, "punch"), 1);
}

// Each hit schedules its own hide, and a later hit cancels none of them. Hits at 0, 1.5 and 2.06 s
// have hides due at 2, 3.5 and 4.06 s. So the bar is gone at 2.06 s through the first hide, and
// after the third hit it is gone by 3.56 s through the second.
TEST_F(HealthTest, TheEnemyBarHidesTwoSecondsAfterEachHitEvenWhenHitAgain) {
  Character c = MakeCharacter(world, "Enemy");
  GameObject& fist = MakeHitter(world, 10);
  Frames(world, 1);
  c.health->OnHit(*fist.GetComponent<Collider>());
  EXPECT_TRUE(c.barHolder->ActiveSelf());
  EXPECT_FLOAT_EQ(c.bar->FillAmount(), 0.9f);
  RunFor(world, 1.5);
  c.health->OnHit(*fist.GetComponent<Collider>());
  EXPECT_TRUE(c.barHolder->ActiveSelf());
  RunFor(world, 0.56);
  EXPECT_FALSE(c.barHolder->ActiveSelf()) << "the first hit's hide, 0.56 s after the latest hit";
  c.health->OnHit(*fist.GetComponent<Collider>());
  RunFor(world, 1.5);
  EXPECT_FALSE(c.barHolder->ActiveSelf()) << "the second hit's hide, 1.5 s after the third hit";
}

TEST_F(HealthTest, SolidHitsFromTheEnemyTagPushTheEnemyOncePerSecond) {
  Character c = MakeCharacter(world, "Enemy");
  GameObject& fist = MakeHitter(world, 25);
  GameObject& rock = world.CreateObject("Rock");
  Frames(world, 1);
  // The rock has neither the right tag nor a collider, so this also covers a contact whose
  // collider is null.
  c.health->OnContact(ContactWith(rock, {0, 1, 1}));  // untagged: nothing
  EXPECT_EQ(c.health->hp, 100);
  c.health->OnContact(ContactWith(fist, {0, 1, 1}));
  EXPECT_EQ(c.health->hp, 75);
  EXPECT_TRUE(c.health->Took);
  EXPECT_TRUE(c.barHolder->ActiveSelf());
  EXPECT_NEAR(c.object->Position().z, -0.5f, 1e-5f);
  // While Took is set, a further contact neither hurts nor pushes. It clears one second after the
  // hit that counted.
  c.health->OnContact(ContactWith(fist, {0, 1, 1}));  // within the second: ignored
  EXPECT_EQ(c.health->hp, 75);
  RunFor(world, 1.02);
  EXPECT_FALSE(c.health->Took);
  c.health->OnContact(ContactWith(fist, {0, 1, 1}));
  EXPECT_EQ(c.health->hp, 50);
  EXPECT_NEAR(c.object->Position().z, -1.0f, 1e-5f) << "each hit pushes by the child's offset";
  EXPECT_FLOAT_EQ(c.bar->FillAmount(), 0.5f);
}

TEST_F(HealthTest, TheHitEffectLooksAcrossTheCharacterAndGoesAfterHalfASecond) {
  Character c = MakeCharacter(world, "Player");
  GameObject& fist = MakeHitter(world, 5);
  GameObject& spark = world.CreateObject("Spark");
  fist.GetComponent<damageGiver>()->HitFx = &spark;
  Frames(world, 1);
  // The character faces +z, so its right is +x; P = (0, 0, 2): right x P = (0, -2, 0).
  c.health->OnHit(ContactWith(fist, {0, 0, 2}));
  GameObject* copy = nullptr;
  for (GameObject* o : world.AllObjects())
    if (o->name == "Spark" && o != &spark) copy = o;
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(glm::distance(copy->Position(), glm::vec3(0, 0, 2)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(copy->Forward(), glm::vec3(0, -1, 0)), 0.0f, 1e-4f);
  // The effect looks straight down, where the world's up axis cannot settle its roll, so the up
  // direction is checked as well.
  EXPECT_NEAR(glm::distance(copy->Up(), glm::vec3(0, 0, 1)), 0.0f, 1e-4f);
  // The reference turns false once the object is destroyed, which makes it usable after the
  // removal, when the plain pointer no longer is.
  ObjectRef ref(copy);
  RunFor(world, 0.4);
  EXPECT_TRUE(ref);
  RunFor(world, 0.2);
  EXPECT_FALSE(ref);
  // A contact at the character's own origin has no direction: the effect is unturned.
  c.health->OnHit(ContactWith(fist, {0, 0, 0}));
  EXPECT_EQ(world.FaultCount(), 0u);
}

// The health bar is optional: without one, every hit does all the rest and nothing
// is reported.
TEST_F(HealthTest, WithoutAHealthBarHitsSkipOnlyTheBar) {
  Character c = MakeCharacter(world, "Enemy");
  c.health->HealthBar = nullptr;
  GameObject& fist = MakeHitter(world, 25);
  Frames(world, 1);
  c.health->OnHit(*fist.GetComponent<Collider>());
  EXPECT_TRUE(c.anim->GetTrigger("Bodyhit"));
  // The volume hit and this solid hit take 25 each, so 50 remains. The push of -0.5 shows that the
  // solid hit ran on to its end without a bar.
  c.health->OnHit(ContactWith(fist, {0, 1, 1}));
  RunFor(world, 2.1);  // the scheduled hide of a bar that is not there
  EXPECT_EQ(c.health->hp, 50);
  EXPECT_NEAR(c.object->Position().z, -0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(c.bar->FillAmount(), 1.0f) << "the image that is no longer the bar is left alone";
  EXPECT_FALSE(c.barHolder->ActiveSelf());
  EXPECT_EQ(world.FaultCount(), 0u);
}

// The collider form of OnHit looks at neither the tag nor the presence of a damageGiver: this
// untagged stick costs no health but still sets off the animation, the bar and the sound.
TEST_F(HealthTest, HitsWithoutADamageGiverOnlyReact) {
  Character c = MakeCharacter(world, "Enemy");
  GameObject& stick = world.CreateObject("Stick");
  stick.AddComponent<SphereCollider>();
  Frames(world, 1);
  c.health->OnHit(*stick.GetComponent<Collider>());
  EXPECT_EQ(c.health->hp, 100);
  EXPECT_TRUE(c.anim->GetTrigger("Bodyhit"));
  EXPECT_TRUE(c.barHolder->ActiveSelf());
  EXPECT_EQ(CountSounds(world, "punch"), 1);
}

// With HP at 0, the share hp / HP would be 0 / 0, so this case needs an answer of its own: an
// empty bar.
TEST_F(HealthTest, ACharacterWithoutFullHealthShowsAnEmptyBar) {
  Character c = MakeCharacter(world, "Enemy", 0);
  Frames(world, 1);
  EXPECT_FLOAT_EQ(c.bar->FillAmount(), 0.0f);
  EXPECT_EQ(world.FaultCount(), 0u);
}

TEST_F(HealthTest, SoundsPlayAtTheMainCamera) {
  GameObject& cam = world.CreateObject("Cam");
  cam.tag = "MainCamera";
  // The camera stands away from the character at the origin, so the sound's position shows which
  // of the two was used.
  cam.SetPosition({4, 5, 6});
  cam.AddComponent<Camera>();
  Character c = MakeCharacter(world, "Player");
  Frames(world, 1);
  c.health->OnHit(1);
  const auto& played = world.Service<Audio>().Played();
  ASSERT_FALSE(played.empty());
  EXPECT_NEAR(glm::distance(played.back().position, glm::vec3(4, 5, 6)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace cb
