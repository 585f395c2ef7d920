/*
 * Runs a spawner frame by frame and follows the copies it makes of an inactive template. Copies
 * are looked up by number under a shared parent, and an x of -5 or 5 tells which point they came
 * from. With a round every 2 s, room for two living enemies and 1 s for a body, the tests pick
 * times at which a copy must be there or gone. Faults arrive through the world's trace sink.
 */
#include "platform/packages/fps/NpcSpawner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/packages/fps/NpcDamage.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

// A spawner of an inactive enemy template over two points, under a parent.
class NpcSpawnerTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    GameObject& enemy = world.CreateObject("Guard", nullptr, false);
    enemy.AddComponent<NpcDamage>();
    spawner = &world.CreateObject("Spawner").AddComponent<NpcSpawner>();
    spawner->enemy = &enemy;
    for (float x : {-5.0f, 5.0f}) {
      GameObject& point = world.CreateObject("Point");
      point.SetLocalPosition({x, 0.0f, 20.0f});
      spawner->points.push_back(&point);
    }
    parent = &world.CreateObject("Enemies");
    spawner->parent = parent;
    spawner->interval = 2.0f;
    spawner->maxAlive = 2;
    spawner->corpseTime = 1.0f;
    world.SetTraceSink([&](const TraceEvent& e) {
      if (e.kind == TraceKind::Fault) faults.push_back(e.text);
    });
  }
  void Seconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) world.Step(kFrame);
  }
  GameObject* Copy(const std::string& name) const { return parent->FindChild(name); }

  // Declared before world, which gets its address: members are built in this order and destroyed
  // in reverse, so the store outlives the world.
  MemoryProgressStore store;
  World world{WorldOptions{nullptr, &store}};
  NpcSpawner* spawner = nullptr;
  GameObject* parent = nullptr;
  std::vector<std::string> faults;
};

TEST_F(NpcSpawnerTest, SpawnsNumberedCopiesInTurnUpToTheLivingCap) {
  world.Step(kFrame);
  ASSERT_NE(Copy("Guard 1"), nullptr) << "the first one at the first frame";
  EXPECT_TRUE(Copy("Guard 1")->ActiveInHierarchy());
  // One frame and 1.9 s fall short of the 2 s interval; the next 0.2 s carry the clock past it.
  Seconds(1.9);
  EXPECT_EQ(Copy("Guard 2"), nullptr);
  Seconds(0.2);
  ASSERT_NE(Copy("Guard 2"), nullptr);
  EXPECT_NEAR(Copy("Guard 1")->LocalPosition().x, -5.0f, 1e-4f);
  EXPECT_NEAR(Copy("Guard 2")->LocalPosition().x, 5.0f, 1e-4f);
  Seconds(6.0);
  EXPECT_EQ(spawner->Spawned(), 2) << "two stand: no room for a third";
  EXPECT_EQ(spawner->Alive(), 2);
}

TEST_F(NpcSpawnerTest, DeadEnemyMakesRoomAndItsBodyGoesAfterCorpseTime) {
  Seconds(2.1);
  Copy("Guard 1")->GetComponent<NpcDamage>()->Die();
  Seconds(2.0);  // the next round sees the death and spawns the third
  ASSERT_NE(Copy("Guard 3"), nullptr);
  EXPECT_NEAR(Copy("Guard 3")->LocalPosition().x, -5.0f, 1e-4f) << "back to the first point";
  // Guard 1 died 2 s ago, twice corpseTime, and is still there: the wait counts from the round
  // that saw the death, at about 4 s, not from Die().
  EXPECT_NE(Copy("Guard 1"), nullptr) << "the body stays a while";
  Seconds(1.1);
  EXPECT_EQ(Copy("Guard 1"), nullptr);
  EXPECT_TRUE(faults.empty());
}

TEST_F(NpcSpawnerTest, FrozenTimeHoldsTheWaves) {
  world.Step(kFrame);
  world.SetTimeScale(0.0f);
  Seconds(10.0);
  EXPECT_EQ(spawner->Spawned(), 1);
}

TEST_F(NpcSpawnerTest, BadDataIsReportedNamingTheField) {
  for (auto [field, spoil] : std::vector<std::pair<std::string, void (*)(NpcSpawner&)>>{
           {"interval", [](NpcSpawner& s) { s.interval = 0.0f; }},
           {"points", [](NpcSpawner& s) { s.points.clear(); }},
           {"enemy", [](NpcSpawner& s) { s.enemy = nullptr; }}}) {
    SCOPED_TRACE(field);
    faults.clear();
    NpcSpawner& other = world.CreateObject("Other").AddComponent<NpcSpawner>();
    other.enemy = spawner->enemy;
    other.points = spawner->points;
    // Spoils one field before the first step, so the new spawner meets the bad value at its first
    // frame.
    spoil(other);
    world.Step(kFrame);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(field), std::string::npos) << faults[0];
    // Takes the spoilt spawner out of the world so that the next field's single fault comes from
    // its own spawner.
    world.Destroy(other.gameObject());
  }
}

}  // namespace
}  // namespace cb::test
