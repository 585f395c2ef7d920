/*
 * Checks how hit boxes on a character's body parts decide which touches reach the HealthManager_AA
 * of their parentobj. MakeBody builds a character with one or more boxes, MakeFist the attacker,
 * and Punch moves the fist in and out so that the touch comes from the physics step; bullets are
 * tested both through a hand-made Collision and in real flight. Each box keeps its own lock in
 * resetanim: true means ready, false means that a hit was accepted less than 1.5 s ago. Most tests
 * therefore watch two things, the health left and the state of the lock.
 */
#include "combat/HitBoxEnemy_AA.h"

#include <gtest/gtest.h>

#include "CombatTestKit.h"
#include "platform/engine/physics/Collision.h"

namespace cb {
namespace {

using namespace combat_test;

// A test character and its hit boxes in the order of their x position, so boxes[i] sits at x = i.
// The objects are held by the world.
struct Body {
  GameObject* root = nullptr;
  HealthManager_AA* health = nullptr;
  std::vector<HitBoxEnemy_AA*> boxes;
};

// A character at the origin whose body parts are trigger boxes 1 m apart in x.
Body MakeBody(World& world, const std::string& tag, int parts = 1) {
  Body b;
  b.root = &world.CreateObject("Body");
  b.root->tag = tag;
  AddCharacterAnimator(*b.root);
  // Left at the root with no offset, so a solid hit pushes the body by nothing and the parts stay
  // where the tests aim.
  world.CreateObject("Hittransform", b.root);
  b.health = &b.root->AddComponent<HealthManager_AA>();
  b.health->HP = 100;
  for (int i = 0; i < parts; ++i) {
    GameObject& part = world.CreateObject("Part" + std::to_string(i), b.root);
    // A box reaches 0.2 from its centre and the fist 0.1, so with parts 1 m apart a fist in one
    // part is well clear of the next.
    part.SetLocalPosition(glm::vec3(static_cast<float>(i), 1, 0));
    auto& box = part.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = glm::vec3(0.4f);
    auto& hb = part.AddComponent<HitBoxEnemy_AA>();
    // A hit box reports to the object set here, which a scene has to supply for each body part.
    hb.parentobj = b.root;
    b.boxes.push_back(&hb);
  }
  return b;
}

GameObject& MakeFist(World& world, const std::string& tag = "Hit", int damage = 10) {
  GameObject& fist = world.CreateObject("Fist");
  fist.tag = tag;
  // Parked high above the body, so a new fist touches nothing until a test moves it.
  fist.SetPosition({0, 50, 0});
  auto& s = fist.AddComponent<SphereCollider>();
  s.isTrigger = true;
  s.radius = 0.1f;
  fist.AddComponent<damageGiver>().DamageToGive = damage;
  return fist;
}

// Puts the fist into part `i` and runs a frame so the physics step sees it.
void Punch(World& world, GameObject& fist, int part) {
  fist.SetPosition({static_cast<float>(part), 1, 0});
  Frames(world, 1);
  // The second frame runs with the fist away, so the next punch counts as a new entry and not as a
  // touch that is still going on.
  fist.SetPosition({0, 50, 0});
  Frames(world, 1);
}

struct TagCase {
  std::string tag;
  bool passesOn;
};
class HitBoxTagTest : public CombatTestWithParam<TagCase> {};

// The tag tested is that of the character, not of the fist. For "Flesh" and untagged characters
// the box takes the hit and locks, but passes no damage on, so health stays at 100.
TEST_P(HitBoxTagTest, PassesHitsOnlyToPlayersAndEnemiesButLocksAlways) {
  const TagCase c = GetParam();
  Body b = MakeBody(world, c.tag);
  if (c.tag == "Flesh") {
    // The fighter is there because a "Flesh" character has one, and disabled so that it does not
    // act during the test.
    b.root->AddComponent<FightingPed_AA>().SetEnabled(false);
  }
  GameObject& fist = MakeFist(world);
  Frames(world, 1);
  Punch(world, fist, 0);
  EXPECT_EQ(b.health->hp, c.passesOn ? 90 : 100);
  EXPECT_FALSE(b.boxes[0]->resetanim) << "the lock starts whatever the tag";
  // The punch ended one frame after the hit, so at this point slightly more than 1.5 s have passed
  // and the box is ready again.
  RunFor(world, 1.5);
  EXPECT_TRUE(b.boxes[0]->resetanim);
  EXPECT_EQ(world.FaultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tags, HitBoxTagTest,
                         ::testing::Values(TagCase{"Player", true}, TagCase{"Enemy", true}, TagCase{"Flesh", false},
                                           TagCase{"Untagged", false}));

class HitBoxTest : public CombatTest {};

TEST_F(HitBoxTest, OnlyObjectsTaggedHitCount) {
  Body b = MakeBody(world, "Enemy");
  GameObject& stick = MakeFist(world, "Untagged");
  Frames(world, 1);
  Punch(world, stick, 0);
  EXPECT_EQ(b.health->hp, 100);
  // An object with the wrong tag must not start the lock either, or a harmless touch would shield
  // the part from the next real hit.
  EXPECT_TRUE(b.boxes[0]->resetanim);
}

// Counted from the first hit, the second comes at 1.04 s and is ignored, the third at about 1.58 s
// and counts. Had the ignored hit restarted the lock, it would have lasted until 2.54 s and the
// third would have been lost too.
TEST_F(HitBoxTest, ASecondHitWithinTheLockIsIgnoredAndCountsAfterIt) {
  Body b = MakeBody(world, "Enemy");
  GameObject& first = MakeFist(world);
  GameObject& second = MakeFist(world);
  Frames(world, 1);
  Punch(world, first, 0);
  RunFor(world, 1.0);
  Punch(world, second, 0);
  EXPECT_EQ(b.health->hp, 90) << "1.04 s after the first hit";
  RunFor(world, 0.5);
  Punch(world, second, 0);
  EXPECT_EQ(b.health->hp, 80);
}

TEST_F(HitBoxTest, TwoHitBoxesHitInOneFrameBothCount) {
  Body b = MakeBody(world, "Enemy", 2);
  GameObject& left = MakeFist(world);
  GameObject& right = MakeFist(world);
  Frames(world, 1);
  // Both fists are placed before the one frame runs, so the hits fall in the same step. The lock
  // belongs to the box, not the body, so both count: 100 - 10 - 10 = 80.
  left.SetPosition({0, 1, 0});
  right.SetPosition({1, 1, 0});
  Frames(world, 1);
  EXPECT_EQ(b.health->hp, 80);
}

struct BulletCase {
  std::string name;
  std::string tag;
  bool counts;
};
class HitBoxBulletTest : public CombatTestWithParam<BulletCase> {};

// A solid hit needs both the tag and one of the exact names. A missing "(Clone)" or a trailing
// space is enough to be refused, and a refused bullet leaves the box unlocked.
TEST_P(HitBoxBulletTest, OnlyTheNamedBulletsTaggedHitLandSolidHits) {
  const BulletCase c = GetParam();
  Body b = MakeBody(world, "Enemy");
  GameObject& bullet = world.CreateObject(c.name);
  bullet.tag = c.tag;
  bullet.AddComponent<SphereCollider>();
  bullet.AddComponent<damageGiver>().DamageToGive = 40;
  Frames(world, 1);
  Collision hit;
  hit.collider = bullet.GetComponent<Collider>();
  hit.gameObject = &bullet;
  hit.point = {0, 1, 0};
  // The contact is handed over directly, so the name and tag rules are tested without depending on
  // a flight.
  b.boxes[0]->OnContact(hit);
  EXPECT_EQ(b.health->hp, c.counts ? 60 : 100);
  EXPECT_EQ(b.boxes[0]->resetanim, !c.counts);
}

INSTANTIATE_TEST_SUITE_P(Names, HitBoxBulletTest,
                         ::testing::Values(BulletCase{"bullet_normal(Clone)", "Hit", true},
                                           BulletCase{"bullet_normal spider(Clone)", "Hit", true},
                                           BulletCase{"bullet_normal 1(Clone)", "Hit", true},
                                           BulletCase{"bullet_normal", "Hit", false},
                                           BulletCase{"bullet_normal(Clone) ", "Hit", false},
                                           BulletCase{"bullet_normal(Clone)", "Untagged", false}));

TEST_F(HitBoxTest, ABulletFlyingIntoASolidHitBoxHitsThroughThePhysics) {
  Body b = MakeBody(world, "Enemy");
  // Trigger volumes do not produce solid contacts, so the box is made solid for this test.
  b.boxes[0]->GetComponent<BoxCollider>()->isTrigger = false;
  GameObject& bullet = world.CreateObject("bullet_normal(Clone)");
  bullet.tag = "Hit";
  bullet.SetPosition({0, 1, -3});
  bullet.AddComponent<SphereCollider>().radius = 0.05f;
  auto& body = bullet.AddComponent<Rigidbody>();
  body.useGravity = false;
  // The bullet's surface has 2.75 units to go to the box's near face, from -2.95 to -0.2, which
  // takes about 0.28 s of the 0.5 s run. Gravity is off so that it keeps to the box's height.
  body.velocity = glm::vec3(0, 0, 10);
  bullet.AddComponent<damageGiver>().DamageToGive = 40;
  RunFor(world, 0.5);
  EXPECT_EQ(b.health->hp, 60);
  EXPECT_NEAR(b.root->Position().z, 0.0f, 1e-5f) << "the child Hittransform sits at the root: no push";
}

TEST_F(HitBoxTest, OndamageKillsTheCharacter) {
  Body b = MakeBody(world, "Player");
  Frames(world, 1);
  // Called by name and without a damage value, this takes all the health at once instead of
  // subtracting an amount.
  world.InvokeByName(*b.boxes[0], "ondamage");
  EXPECT_EQ(b.health->hp, 0);
  EXPECT_TRUE(b.root->GetComponent<Animator>()->GetTrigger("Dead"));
}

TEST_F(HitBoxTest, AHitBoxWhoseParentHasNoHealthIsASceneFault) {
  Body b = MakeBody(world, "Enemy");
  GameObject& stranger = world.CreateObject("Stranger");
  // The stranger carries the "Enemy" tag so that the hit gets past the tag test and comes to the
  // missing HealthManager_AA. The fault is recorded by the world, and the old body, no longer the
  // box's parentobj, keeps its 100.
  stranger.tag = "Enemy";
  b.boxes[0]->parentobj = &stranger;
  GameObject& fist = MakeFist(world);
  Frames(world, 1);
  Punch(world, fist, 0);
  EXPECT_GT(world.FaultCount(), 0u);
  EXPECT_EQ(b.health->hp, 100);
}

}  // namespace
}  // namespace cb
