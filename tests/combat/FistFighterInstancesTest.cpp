// The fighter kits as the shipped levels place them (instances of the templates of
// scenes/fragments/FistFighters.yaml): every fighter is built from its kit, and the
// kit's references lead into the fighter's own parts, never into the kit; a fighter the
// player can shoot is a police fighter.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CombatTestKit.h"
#include "combat/NavMeshMovementPoints.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/scene/SceneLibrary.h"

namespace cb {
namespace {

using namespace combat_test;

std::vector<std::string> ClassesOf(const GameObject& o) {
  std::vector<std::string> names;
  for (const auto& c : o.Components()) names.push_back(c->Class().name);
  return names;
}

std::vector<GameObject*> Subtree(GameObject& root) {
  std::vector<GameObject*> all{&root};
  for (std::size_t i = 0; i < all.size(); ++i)
    for (GameObject* child : all[i]->Children()) all.push_back(child);
  return all;
}

struct ShippedScene {
  const char* scene;
  int fighters;  // in all of its level templates
  int playerFists;
  const char* extra;  // a component the levels add after the kit's, or ""
  // The level templates whose player holds a firearm (the level tables' weapon in hand).
  std::vector<std::string> armedLevels;
  bool everyLevelArmed = false;
};

void PrintTo(const ShippedScene& c, std::ostream* os) { *os << c.scene; }

class ShippedFighters : public ::testing::TestWithParam<ShippedScene> {};

TEST_P(ShippedFighters, AreTheirKitsWithTheirOwnParts) {
  const ShippedScene& c = GetParam();
  auto library = std::make_shared<SceneLibrary>(CELLBREAK_SCENES_DIR);
  World world({library});
  world.BuildScene(*library->Get(c.scene));
  const GameObject* spark = world.FindTemplate("PunchSpark");
  ASSERT_NE(spark, nullptr);
  const std::vector<std::string> kits{"FistFighter", "PoliceFighter", "PatrolFighter", "PlayerFist", "PunchSpark"};
  int fighters = 0, playerFists = 0;
  for (GameObject* level : world.Templates()) {
    if (std::find(kits.begin(), kits.end(), level->name) != kits.end()) continue;
    for (GameObject* o : Subtree(*level)) {
      if (o->name == "Player Fist") {
        ++playerFists;
        SCOPED_TRACE(o->Path());
        EXPECT_EQ(ClassesOf(*o), ClassesOf(*world.FindTemplate("PlayerFist")));
        EXPECT_EQ(o->GetComponent<damageGiver>()->DamageToGive, 25);
        EXPECT_EQ(o->GetComponent<damageGiver>()->HitFx.Get(), spark);
      }
      auto* ped = o->GetComponent<FightingPed_AA>();
      if (!ped) continue;
      ++fighters;
      GameObject& fighter = *o;
      SCOPED_TRACE(fighter.Path());
      // A patrol walker is the walker of its kit; other fighters are fighter kits, the
      // fist fighter's the one with a place to be pushed to (whatever its tag).
      const GameObject* kit =
          fighter.GetComponent<NavMeshMovementPoints>()
              ? world.FindTemplate("PatrolFighter")->FindChild("Walker")
              : world.FindTemplate(fighter.FindChild("Hittransform") ? "FistFighter" : "PoliceFighter");
      // A fighter the player can shoot dies the fighter's way: only "Flesh" has a fighter's
      // death, and only MyPolice hands the firearm kill over to it.
      const bool armed = c.everyLevelArmed ||
                         std::find(c.armedLevels.begin(), c.armedLevels.end(), level->name) != c.armedLevels.end();
      if (armed) EXPECT_EQ(fighter.tag, "Flesh") << "the player holds a firearm in " << level->name;
      else EXPECT_TRUE(fighter.tag == "Flesh" || fighter.tag == "Enemy") << fighter.tag;
      EXPECT_EQ(fighter.GetComponent<NpcDamage>()->MyPolice, fighter.tag == "Flesh");
      EXPECT_NE(fighter.GetComponent<HealthManager_AA>(), nullptr);
      ASSERT_NE(kit, nullptr);
      std::vector<std::string> expected = ClassesOf(*kit);
      if (*c.extra) expected.push_back(c.extra);
      EXPECT_EQ(ClassesOf(fighter), expected);
      // The fighter's children are the kit's, in the kit's order, some left out.
      std::size_t next = 0;
      for (const GameObject* child : fighter.Children()) {
        while (next < kit->Children().size() && kit->Child(next)->name != child->name) ++next;
        EXPECT_LT(next++, kit->Children().size()) << child->name << " is not a part of the kit, or out of its order";
      }

      EXPECT_EQ(ped->navAgent.Get(), fighter.GetComponent<NavMeshAgent>());
      ASSERT_EQ(ped->enemycol.size(), 2u);
      EXPECT_EQ(ped->enemycol[0].Get(), fighter.FindChild("Fist L")->GetComponent<SphereCollider>());
      EXPECT_EQ(ped->enemycol[1].Get(), fighter.FindChild("Fist R")->GetComponent<SphereCollider>());
      if (const Image* bar = fighter.GetComponent<HealthManager_AA>()->HealthBar.Get()) {
        EXPECT_EQ(bar->gameObject().Path(), fighter.Path() + "/Bar Holder/Fill");
      }
      if (const GameObject* bar = fighter.GetComponent<NpcDamage>()->MyHealth.Get()) {
        EXPECT_EQ(bar->Path(), fighter.Path() + "/Health/Frame/Fill");
      }
      for (GameObject* part : Subtree(fighter)) {
        if (auto* box = part->GetComponent<HitBoxEnemy_AA>()) {
          EXPECT_EQ(box->parentobj.Get(), &fighter);
        }
        if (auto* fist = part->GetComponent<damageGiver>()) {
          const GameObject* fx = fist->HitFx.Get();
          EXPECT_TRUE(fx == nullptr || fx == spark) << part->Path();
        }
        // No reference of the fighter's may lead into a kit instead of the fighter.
        for (const auto& component : part->Components())
          for (const FieldInfo& field : component->Class().fields) {
            const std::string value = field.ops->Format(field.Address(*component));
            for (const std::string& name : kits) {
              if (name == "PunchSpark") continue;
              EXPECT_EQ(value.find("$" + name), std::string::npos)
                  << part->Path() << " " << component->Class().name << "." << field.name << " = " << value;
            }
          }
      }
    }
  }
  EXPECT_EQ(fighters, c.fighters);
  EXPECT_EQ(playerFists, c.playerFists);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedFighters,
                         ::testing::Values(
                             // The pistol in hand in levels 3 to 5; the fists in 6 and 18.
                             ShippedScene{"GamePlaykyn", 11, 5, "", {"Level03", "Level04", "Level05"}},
                             // Every level of the second campaign starts with a gun in hand.
                             ShippedScene{"MainGamePlay", 4, 2, "MinimapMarker", {}, true}),
                         [](const ::testing::TestParamInfo<ShippedScene>& info) { return info.param.scene; });

}  // namespace
}  // namespace cb
