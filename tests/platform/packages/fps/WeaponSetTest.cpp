/*
 * Takes a set of three weapons through choice, ownership and fire. The set keeps the object of the
 * weapon in hand active and the others inactive, and a first step is what puts the first weapon
 * there. After that the tests call the set directly or press the button, and read the index, the
 * active flags or an enemy's hit points. An aimed shot hits at once along +z, while a bullet is a
 * separate object that flies and expires.
 */
#include "platform/packages/fps/WeaponSet.h"

#include <gtest/gtest.h>

#include "platform/engine/input/TouchInput.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/runtime/World.h"

namespace cb::test {
namespace {

constexpr double kWeaponFrame = 0.02;

// Three weapons under the player; the set fires from its own object along +z.
class WeaponSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& player = world.CreateObject("Player");
    set = &player.AddComponent<WeaponSet>();
    for (int i = 0; i < 3; ++i) {
      GameObject& w = world.CreateObject("Weapon" + std::to_string(i), &player);
      weapons.push_back(&w.AddComponent<Weapon>());
      set->weapons.push_back(&w);
    }
  }
  // Reads each weapon object's own active flag in list order, so a comparison also catches two
  // weapons in hand, or none.
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (auto* w : weapons) out.push_back(w->gameObject().ActiveSelf());
    return out;
  }
  World world;
  WeaponSet* set = nullptr;
  std::vector<Weapon*> weapons;
};

TEST_F(WeaponSetTest, FirstWeaponIsInHandAndOwned) {
  set->firstWeapon = 2;
  world.Step(kWeaponFrame);
  EXPECT_EQ(set->CurrentIndex(), 2);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(weapons[2]->owned);
  EXPECT_FALSE(weapons[0]->owned);
}

TEST_F(WeaponSetTest, FirstWeaponInHandStaysUnownedWhenTheGameOwnsWeaponsItself) {
  set->ownFirstWeapon = false;
  set->firstWeapon = 2;
  world.Step(kWeaponFrame);
  EXPECT_EQ(set->CurrentIndex(), 2);
  EXPECT_FALSE(weapons[2]->owned);
}

TEST_F(WeaponSetTest, FirstWeaponChangedAfterStartTakesEffect) {
  world.Step(kWeaponFrame);
  ASSERT_EQ(set->CurrentIndex(), 0);
  set->firstWeapon = 1;  // a level manager setting it at its own first frame
  world.Step(kWeaponFrame);
  EXPECT_EQ(set->CurrentIndex(), 1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
}

TEST_F(WeaponSetTest, OnlyOwnedWeaponsCanBeSelected) {
  world.Step(kWeaponFrame);
  set->SelectWeapon(2);
  EXPECT_EQ(set->CurrentIndex(), 0);
  weapons[2]->owned = true;
  set->NextWeapon();
  EXPECT_EQ(set->CurrentIndex(), 2) << "skips weapon 1, not owned";
  // From the last weapon the search wraps round to index 0.
  set->NextWeapon();
  EXPECT_EQ(set->CurrentIndex(), 0);
  // An index past the three weapons is ignored and does not wrap, as 7 % 3 would give weapon 1.
  set->SelectWeapon(7);
  EXPECT_EQ(set->CurrentIndex(), 0);
}

TEST_F(WeaponSetTest, FirstWeaponOutsideTheListIsReportedOnce) {
  std::vector<std::string> faults;
  world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  set->firstWeapon = 7;
  for (int i = 0; i < 5; ++i) world.Step(kWeaponFrame);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("weapons"), std::string::npos) << faults[0];
}

TEST_F(WeaponSetTest, FireButtonShootsTheEnemyAhead) {
  GameObject& enemy = world.CreateObject("Enemy");
  enemy.SetLocalPosition({0.0f, 0.0f, 10.0f});
  enemy.AddComponent<BoxCollider>();
  auto& damage = enemy.AddComponent<NpcDamage>();
  weapons[0]->damage = 40.0f;
  world.Step(kWeaponFrame);
  world.Service<TouchInput>().SetButton("Fire1", true);
  world.Step(kWeaponFrame);
  EXPECT_FLOAT_EQ(damage.hitPoints, 60.0f);
  // Fire1 is still held down from the frame before, so this frame must not fire again.
  world.Step(kWeaponFrame);
  EXPECT_FLOAT_EQ(damage.hitPoints, 60.0f) << "one shot per press";
  weapons[0]->range = 5.0f;
  // Fire() bypasses the button, so the miss comes from the range: 5 m against an enemy at 10 m.
  set->Fire();
  EXPECT_FLOAT_EQ(damage.hitPoints, 60.0f) << "out of range";
}

// A weapon with a bullet shoots a round that flies along the shot and is gone after
// its life; the aimed hit of the next shot looks past rounds still in flight.
TEST_F(WeaponSetTest, BulletsFlyAndNeverBlockTheNextShot) {
  GameObject& round = world.CreateObject("bullet_normal(Clone)", nullptr, false);
  round.layer = 2;
  round.AddComponent<Rigidbody>().useGravity = false;
  round.AddComponent<SphereCollider>();
  weapons[0]->bullet = &round;
  weapons[0]->bulletSpeed = 10.0f;
  weapons[0]->bulletLife = 1.0f;
  GameObject& enemy = world.CreateObject("Enemy");
  enemy.SetLocalPosition({0.0f, 0.0f, 10.0f});
  enemy.AddComponent<BoxCollider>();
  auto& damage = enemy.AddComponent<NpcDamage>();
  world.Step(kWeaponFrame);
  set->Fire();
  for (int i = 0; i < 5; ++i) world.Step(kWeaponFrame);
  GameObject* flying = nullptr;
  // Copies carry the template's name, so the template has to be left out by address.
  for (GameObject* o : world.AllObjects())
    if (o != &round && o->name == "bullet_normal(Clone)") flying = o;
  ASSERT_NE(flying, nullptr);
  // Five frames of 0.02 s at 10 m/s give about 1 m of flight; 0.6 leaves room for a late start.
  EXPECT_GT(flying->Position().z, 0.6f);
  set->Fire();
  // Read without another step and with the first round only about 1 m out, so the loss comes from
  // the aimed shots, not from a bullet arriving.
  EXPECT_FLOAT_EQ(damage.hitPoints, 50.0f) << "both aimed shots hit";
  // 60 frames are 1.2 s, longer than the 1 s life of both rounds.
  for (int i = 0; i < 60; ++i) world.Step(kWeaponFrame);
  int left = 0;
  for (GameObject* o : world.AllObjects()) left += o != &round && o->name == "bullet_normal(Clone)";
  EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace cb::test
