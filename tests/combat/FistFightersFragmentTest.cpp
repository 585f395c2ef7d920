// The fighters' scene fragment (scenes/fragments/FistFighters.yaml) included into
// a small scene: it parses, and copies of its templates fight and patrol.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <glm/geometric.hpp>

#include "CombatTestKit.h"
#include "platform/packages/fps/FPSPlayer.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/scene/SceneLibrary.h"

namespace cb {
namespace {

using namespace combat_test;
namespace fs = std::filesystem;

// The include path is relative, which is why SetUpTestSuite recreates the fragments folder next to
// this scene. The player stands at the origin, so the positions used in the tests are also offsets
// from the player.
constexpr const char* kWrapper = R"(include: [fragments/FistFighters.yaml]
objects:
  - name: PrisonManager
    active: false
    components: [{class: LevelManagerMasterFirst, Shooter: /Player}]
  - name: Player
    tag: Player
    components:
      - {class: FPSPlayer}
      - {class: BoxCollider, size: [0.6, 1.8, 0.6], center: [0, 0.9, 0]}
)";

class FragmentTest : public CombatSceneTest {
 protected:
  // The scene folder is built once for the whole suite, since the tests only read it. The random
  // suffix keeps test processes running side by side from writing into each other's folder.
  static void SetUpTestSuite() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("cellbreak-fistfighters-" + std::to_string(rd()));
    fs::create_directories(dir_ / "fragments");
    fs::copy_file(fs::path(CELLBREAK_SCENES_DIR) / "fragments" / "FistFighters.yaml",
                  dir_ / "fragments" / "FistFighters.yaml");
    // Both streams are temporaries, closed at the end of their statement, so the files are
    // complete on disk before SetUp loads them. build.yaml ties the name FragmentCheck, which
    // SetUp asks for, to its file.
    std::ofstream(dir_ / "FragmentCheck.yaml") << kWrapper;
    std::ofstream(dir_ / "build.yaml") << "scenes:\n  - {name: FragmentCheck, file: FragmentCheck.yaml}\n";
  }
  static void TearDownTestSuite() {
    // With an error_code, remove_all reports trouble through it instead of throwing, so a folder
    // that cannot be deleted does not fail the suite.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadFightScene(std::make_shared<SceneLibrary>(dir_), "FragmentCheck"));
    player_ = world_->FindPath("/Player");
  }
  // A missing template is reported with EXPECT_NE because the fatal ASSERT form can only be used
  // in functions that return void, and this one returns the copy.
  GameObject& Place(const std::string& name, glm::vec3 at, float heading = 0.0f) {
    GameObject* original = world_->FindTemplate(name);
    EXPECT_NE(original, nullptr) << name;
    return world_->Instantiate(*original, at, Yaw(heading));
  }

  // Static because the suite-level setup and teardown, which run without a fixture object, share
  // it with each test's SetUp.
  static inline fs::path dir_;
  GameObject* player_ = nullptr;
};

TEST_F(FragmentTest, AFistFighterCopyChasesAndPunchesWithItsOwnParts) {
  // The copy stands 10 units along +z and is turned by 180 degrees, so it starts out facing the
  // player at the origin.
  GameObject& fighter = Place("FistFighter", {0, 0, 10}, 180.0f);
  auto& ped = *fighter.GetComponent<FightingPed_AA>();
  EXPECT_EQ(ped.navAgent.Get(), fighter.GetComponent<NavMeshAgent>()) << "references point into the copy";
  EXPECT_EQ(fighter.FindChild("Torso")->GetComponent<HitBoxEnemy_AA>()->parentobj.Get(), &fighter);
  auto& fps = *player_->GetComponent<FPSPlayer>();
  // The loop ends on the first frame in which health drops, so the exact 75 shows that one punch
  // landed and took 25. The 400 frames are only a limit for a fighter that does not arrive.
  for (int i = 0; i < 400 && fps.health >= 100.0f; ++i) world_->Step(kFrame);
  EXPECT_FLOAT_EQ(fps.health, 75.0f);
  EXPECT_EQ(world_->FaultCount(), 0u);
}

TEST_F(FragmentTest, APatrolFighterWalksItsRouteUntilThePlayerComesNear) {
  GameObject& group = Place("PatrolFighter", {40, 0, 40});
  GameObject& walker = *group.FindChild("Walker");
  auto& walk = *walker.GetComponent<NavMeshMovementPoints>();
  RunFor(*world_, 0.1);
  ASSERT_EQ(walk.targertArray.size(), 4u);
  // The route and the moving point are compared with objects found under this copy; a reference
  // still leading into the template would differ even though the names match.
  EXPECT_EQ(walk.targertArray[1].Get(), group.FindChild("Route/Point 2"));
  EXPECT_EQ(walk.agentDestination.Get(), walker.FindChild("ReferenceMovingPoint"));
  RunFor(*world_, 6.0);
  EXPECT_GE(walk.pointCount, 1) << "it walked on to a later point";
  player_->SetPosition(walker.Position() + glm::vec3(5, 0, 0));
  Frames(*world_, 1);
  EXPECT_FALSE(walk.canMove);
  EXPECT_EQ(world_->FaultCount(), 0u);
}

TEST_F(FragmentTest, APoliceFighterCopyStartsWithoutFaults) {
  // Placed 20 units from the player, the police fighter must already have a path after one second.
  GameObject& police = Place("PoliceFighter", {20, 0, 0});
  RunFor(*world_, 1.0);
  EXPECT_TRUE(police.GetComponent<FightingPed_AA>()->navAgent.Get()->hasPath());
  // The fist is parked far below the fighters, so it touches none of them and only its own start
  // is tested.
  Place("PlayerFist", {0, -50, 0});
  RunFor(*world_, 0.2);
  EXPECT_EQ(world_->FaultCount(), 0u);
}

// The first-person package's enemy-damage hook fills the image on MyHealth and hides
// its grandparent, the bar's holder, when the enemy dies: every enemy of the kit
// needs such a bar inside its own body (hiding the fighter itself would be wrong).
TEST_F(FragmentTest, EveryPackageEnemyOfTheKitHasItsOwnHealthBar) {
  int enemies = 0;
  for (GameObject* original : world_->Templates()) {
    // Each template is copied far below the scene, because the hierarchy is what counts here and
    // no frame is run.
    GameObject& copy = world_->Instantiate(*original, {0, -100, 0}, Yaw(0.0f));
    // An explicit stack walks the copy's whole tree, so enemies below the root, such as the walker
    // inside PatrolFighter, are found too.
    std::vector<GameObject*> pending{&copy};
    while (!pending.empty()) {
      GameObject* o = pending.back();
      pending.pop_back();
      for (GameObject* child : o->Children()) pending.push_back(child);
      auto* npc = o->GetComponent<NpcDamage>();
      if (!npc) continue;
      ++enemies;
      SCOPED_TRACE(o->Path());
      GameObject* fill = npc->MyHealth.Get();
      ASSERT_NE(fill, nullptr);
      EXPECT_NE(fill->GetComponent<Image>(), nullptr);
      // For a bar at Health/Frame/Fill the grandparent of Fill is Health. Either parent may be
      // missing, in which case holder becomes null and the next assertion reports it.
      GameObject* holder = fill->Parent() ? fill->Parent()->Parent() : nullptr;
      ASSERT_NE(holder, nullptr);
      EXPECT_NE(holder, o);
      bool inside = false;
      // The climb starts above the holder, so it succeeds only if the enemy is a true ancestor of
      // the holder.
      for (GameObject* up = holder->Parent(); up; up = up->Parent()) inside = inside || up == o;
      EXPECT_TRUE(inside) << "the holder lies inside the enemy";
    }
  }
  // The exact count keeps the test from passing merely because the walk met no enemy.
  EXPECT_EQ(enemies, 3);
}

}  // namespace
}  // namespace cb
