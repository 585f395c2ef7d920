/*
 * Runs LevelManagerMaster inside the loaded game scene and checks what it does to the scene, the
 * saved progress and the clock from creation to leaving the level. A table with one row per level
 * gives the state after creation and after the first frame, and the table test reads it in that
 * order, because the first frame changes part of what creation set. The other tests mostly use
 * Play to get past the objective, then end, pause or leave the level, often through the scene's
 * own buttons. A scene change takes effect at the end of the next frame, so they run one before
 * looking at the new scene.
 */
#include "second_campaign/LevelManagerMaster.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/ProgressKeys.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Text.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/packages/fps/WeaponSet.h"
#include "second_campaign/SecondCampaignSceneFixture.h"

namespace cb::testing {
namespace {

// How many entries of the manager's weapons list are checked for ownership.
constexpr int kWeapons = 8;
constexpr int kSceneFirstWeapon = 0;  // the weapon set's index in the scene file

// One row of the level table: what creation and the first frame leave behind.
struct LevelRow {
  int level;
  int firstWeapon;                // after creation
  std::set<int> ownedCreated;     // weapon indices owned after creation
  // Holds only what the manager grants. The weapon in hand, which the weapon set adds in the same
  // frame, is merged in by the test.
  std::set<int> ownedFirstFrame;  // ... after the first frame
  // Checked after creation only, as are the player's start position and prisongirl.
  bool tutorial;
  bool destroyedAtCreation;  // oldhouse hidden, destroyhouse shown
  bool girl;                 // prisongirl still shown
  // Checked after the first frame, unlike the house, which is checked at both moments.
  bool gatesHidden;
  int cutscene;  // MyDemo index created at the first frame, -1: MissionStart
  bool destroyedAtFirstFrame;
  bool interiorCollider;
  bool controlsHidden;  // JoyStick and Run
};

void PrintTo(const LevelRow& row, std::ostream* os) { *os << "level " << row.level; }

// Rows are filled by position, so their values must follow the order of the LevelRow fields. Runs
// of levels with the same setup share a loop.
std::vector<LevelRow> LevelTable() {
  std::vector<LevelRow> rows;
  auto add = [&](LevelRow row) { rows.push_back(std::move(row)); };
  //   lvl first  created  firstframe tut   destC  girl   gates  cut  destF  inter  ctrl
  add({0, kSceneFirstWeapon, {0}, {0, 1}, true, false, true, false, 0, false, false, false});
  add({1, kSceneFirstWeapon, {}, {}, false, false, true, true, -1, false, false, false});
  add({2, kSceneFirstWeapon, {}, {}, false, false, true, false, -1, false, false, false});
  // The girl is the only difference within this run: still shown in levels 3 to 6, hidden from 7
  // on.
  for (int level = 3; level <= 9; ++level)
    add({level, 6, {1}, {1}, false, false, level < 7, false, -1, false, false, false});
  // The cutscene number is an index of its own, not the level: it counts up over the levels that
  // have one, so level 10 has 1, level 15 has 4 and level 26 has 11.
  add({10, 6, {1}, {1}, false, false, false, false, 1, false, false, false});
  add({11, 6, {1}, {1}, false, false, false, false, 2, false, false, false});
  add({12, 6, {1}, {1}, false, false, false, false, 3, false, false, false});
  add({13, 6, {1}, {1}, false, false, false, false, -1, false, false, false});
  // The only row that starts with weapon 7 and hides the controls; its house is destroyed from
  // creation on.
  add({14, 7, {2}, {2}, false, true, false, false, -1, true, false, true});
  add({15, 6, {1}, {1}, false, false, false, true, 4, false, false, false});
  for (int level = 16; level <= 18; ++level)
    add({level, 6, {1}, {1}, false, false, false, false, -1, false, false, false});
  add({19, 6, {1}, {1}, false, false, false, false, 5, false, false, false});
  // From here to the last level the first weapon is 1 and the weapon granted is 0.
  add({20, 1, {0}, {0}, false, false, false, false, 6, false, false, false});
  add({21, 1, {0}, {0}, false, false, false, false, 7, false, false, false});
  // The house still stands after creation and is destroyed only in the first frame, which also
  // switches on the interior's collider. This is why the house has two columns.
  add({22, 1, {0}, {0}, false, false, false, false, 8, true, true, false});
  add({23, 1, {0}, {0}, false, false, false, false, 9, false, false, false});
  add({24, 1, {0}, {0}, false, false, false, false, 10, false, false, false});
  add({25, 1, {0}, {0}, false, false, false, false, -1, false, false, false});
  add({26, 1, {0}, {0}, false, false, false, false, 11, false, false, false});
  for (int level = 27; level <= 29; ++level)
    add({level, 1, {0}, {0}, false, false, false, false, -1, false, false, false});
  return rows;
}

class LevelTableTest : public SecondCampaignSceneTest, public ::testing::WithParamInterface<LevelRow> {
 protected:
  // Checks both ways: a weapon missing from the set must not be owned, so a grant too many fails
  // as well.
  void ExpectOwned(const std::set<int>& owned) {
    for (int i = 0; i < kWeapons; ++i) {
      auto* weapon = Manager().weapons.at(i)->GetComponent<Weapon>();
      EXPECT_EQ(weapon->owned, owned.count(i) == 1) << "weapon " << i;
    }
  }
  // The two houses must be opposites, so showing both or neither fails.
  void ExpectHouseDestroyed(bool destroyed) {
    EXPECT_EQ(Object("/Town/OldHouse").ActiveSelf(), !destroyed);
    EXPECT_EQ(Object("/Town/DestroyHouse").ActiveSelf(), destroyed);
  }
};

// Follows one level through creation, first frame, cutscene if it has one, and the acknowledged
// objective. The order matters, since each stage builds on the state the one before it left.
TEST_P(LevelTableTest, SetsTheSharedSceneUpForTheLevel) {
  const LevelRow& row = GetParam();
  // A mode that offers the city levels: in the prison modes (0, 3) the fighters of
  // levels 2 and 8 would look for the prison manager, which this scene lacks.
  store_.WriteInt(keys::kMyMode, modes::kMode2);
  LoadLevel(row.level);
  const std::string objective = "/" + Indexed("Objective", row.level);

  // Creation.
  EXPECT_EQ(Object("/MyPlayer/Weapons").GetComponent<WeaponSet>()->firstWeapon, row.firstWeapon);
  ExpectOwned(row.ownedCreated);
  EXPECT_EQ(Object("/Canvas/Tutorial").ActiveSelf(), row.tutorial);
  ExpectHouseDestroyed(row.destroyedAtCreation);
  EXPECT_EQ(Object("/Town/PrisonGirl").ActiveSelf(), row.girl);
  const GameObject& start = Object("/" + Indexed("PlayerPosition", row.level));
  EXPECT_EQ(Object("/MyPlayer").Position(), start.Position());
  EXPECT_EQ(Object("/MyPlayer").Rotation(), start.Rotation());
  EXPECT_NE(world().Find("Env"), nullptr);
  // The static instance is set in the first frame, not at creation, so nothing may rely on it
  // between the two.
  EXPECT_EQ(LevelManagerMaster::ins.Get(), nullptr);

  // First frame.
  Frame();
  EXPECT_EQ(LevelManagerMaster::ins.Get(), &Manager());
  // The weapon set itself hands the player the weapon in hand at its first frame.
  std::set<int> owned = row.ownedFirstFrame;
  // In level 20 the manager grants 0 and the set adds 1, giving {0, 1}; in level 1 nothing is
  // granted and only weapon 0 appears.
  owned.insert(row.firstWeapon);
  ExpectOwned(owned);
  EXPECT_EQ(Object("/Town/MainGates/GateLeft").ActiveSelf(), !row.gatesHidden);
  EXPECT_EQ(Object("/Town/MainGates/GateRight").ActiveSelf(), !row.gatesHidden);
  ExpectHouseDestroyed(row.destroyedAtFirstFrame);
  EXPECT_EQ(Object("/Town/OldHouseInterior").GetComponent<Collider>()->Enabled(), row.interiorCollider);
  EXPECT_EQ(Object("/RFPScanvas/JoyStick").ActiveSelf(), !row.controlsHidden);
  EXPECT_EQ(Object("/RFPScanvas/Run").ActiveSelf(), !row.controlsHidden);
  // Stays hidden until the objective is acknowledged, and in level 0 even after that.
  EXPECT_FALSE(Object("/Minimap").ActiveSelf());
  EXPECT_EQ(Manager().TotalEnemies, Manager().Enemies.at(row.level));
  EXPECT_EQ(Manager().MyGroup, Manager().secondGroup.at(row.level));

  if (row.cutscene >= 0) {
    GameObject* demo = Manager().OpenDemo.Get();
    // Stops the test here when no cutscene was made, as the lines below use the pointer.
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->name, Indexed("Demo", row.cutscene));
    EXPECT_EQ(demo->Position(), Object("/Town/SpawnPointDemo").Position());
    EXPECT_FALSE(Object(objective).ActiveSelf()) << "the mission waits for the cutscene";
    EXPECT_FALSE(Object("/DialogCanvas").ActiveSelf());
    // The cutscene hands over to the mission and goes away: its skip button at
    // once, or, in the kidnapping of level 0, the button of the conversation that
    // the skip opens 3 s later.
    auto* skip = demo->FindChild("SkipCanvas/SkipButton")->GetComponent<Button>();
    ASSERT_TRUE(skip->Pressable());
    skip->Press();
    if (row.level == 0) {
      Frames(3.1);
      // Four presses take the conversation from page 0 to page 4, the last, before its closing
      // button is used.
      for (int page = 0; page < 4; ++page)
        PressButton(*demo->FindChild("ConversationPanel/PageButton"), "the conversation's page button");
      PressButton(*demo->FindChild("ConversationPanel/NextButton"), "the conversation's button");
    }
    // Gives the destroyed cutscene a frame to leave the world. It is then looked up by name,
    // because the old pointer must not be used any more.
    Frame();
    EXPECT_EQ(world().Find(Indexed("Demo", row.cutscene)), nullptr);
  } else {
    // Without a cutscene the manager starts the mission itself in the first frame, so the checks
    // after this branch hold for both kinds of level.
    EXPECT_EQ(Manager().OpenDemo.Get(), nullptr);
  }
  EXPECT_TRUE(Object(objective).ActiveSelf());
  EXPECT_TRUE(Object("/DialogCanvas").ActiveSelf());
  EXPECT_FALSE(Object(objective + "/Panel/ObjectiveText").GetComponent<Text>()->GetText().empty());

  // Acknowledging the objective places the level's enemies and hands the controls over.
  Press(objective + "/Panel/OkButton");
  Frame();
  EXPECT_FALSE(Object(objective).ActiveSelf());
  EXPECT_EQ(Object("/Minimap").ActiveSelf(), row.level != 0);
  EXPECT_TRUE(Object("/RFPScanvas").GetComponent<Canvas>()->Enabled());
  GameObject* content = Manager().OpenLevel.Get();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->name, Indexed("Level", row.level));
  EXPECT_EQ(content->Position(), Object("/Town/SpawnPoint").Position());
  int enemies = 0;
  // Police fighters ("Flesh") are enemies too; both groups wait hidden for the route.
  std::vector<GameObject*> stack{content};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (GameObject* child : o->Children()) stack.push_back(child);
    // The children are already on the stack at this point, so skipping an untagged parent does not
    // lose the enemies below it.
    if (o->tag != "Enemy" && o->tag != "Flesh") continue;
    EXPECT_NE(o->GetComponent<NpcDamage>(), nullptr) << o->Path();
    ++enemies;
  }
  // The level's events compare the kill counter with this total, so a level with fewer enemies
  // than it claims could never be cleared.
  EXPECT_EQ(enemies, Manager().TotalEnemies);
  // Rules out a level that passes the comparison above with no enemies and a total of 0.
  EXPECT_GT(enemies, 0);
  EXPECT_EQ(world().FaultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelTableTest, ::testing::ValuesIn(LevelTable()),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST(LevelTableShape, CoversEveryLevelOnce) {
  std::set<int> levels;
  // insert reports false for a level already in the set, which catches a row entered twice; the
  // size check below catches a missing one.
  for (const LevelRow& row : LevelTable()) EXPECT_TRUE(levels.insert(row.level).second) << row.level;
  EXPECT_EQ(levels.size(), static_cast<std::size_t>(levels::kSecondCampaignLevels));
}

// --- outfit ---------------------------------------------------------------------

struct OutfitCase {
  int myPlayer;
  // Names a material in the scene file whose look is expected; "MainBody" itself means that the
  // look is left alone.
  const char* body;  // material whose properties MainBody ends with
  const char* head;
};

class OutfitTest : public SecondCampaignSceneTest, public ::testing::WithParamInterface<OutfitCase> {};

TEST_P(OutfitTest, MyPlayerPicksTheLookOrKeepsTheScenes) {
  const OutfitCase& c = GetParam();
  // Must be stored before the level loads, because the outfit is applied during loading and no
  // frame is run here.
  store_.WriteInt(keys::kMyPlayer, c.myPlayer);
  LoadLevel(2);
  // The materials as the scene file describes them.
  const auto scene = SecondCampaignScenes()->Get(scenes::kMainGamePlay);
  auto described = [&](const char* name) -> const Material& {
    for (const Material& m : scene->materials)
      if (m.name == name) return m;
    ADD_FAILURE() << "no material " << name;
    // Only gives the function something to return once the failure is recorded.
    return scene->materials.front();
  };
  // Leaves the name out: the outfit's properties are copied into MainBody, which keeps its own
  // name.
  auto same = [](const Material& a, const Material& b) {
    return a.colors == b.colors && a.mainTexture == b.mainTexture && a.floats == b.floats;
  };
  const Material& body = *world().FindMaterial("MainBody");
  const Material& head = *world().FindMaterial("MainHead");
  EXPECT_TRUE(same(body, described(c.body))) << body.Describe();
  EXPECT_TRUE(same(head, described(c.head))) << head.Describe();
  EXPECT_EQ(body.name, "MainBody");
}

// Outfits 0 to 3 exist; 4, 9 and -1 fall outside and leave the scene's own look in place.
INSTANTIATE_TEST_SUITE_P(Outfits, OutfitTest,
                         ::testing::Values(OutfitCase{0, "Outfit0Body", "Outfit0Head"},
                                           OutfitCase{1, "Outfit1Body", "Outfit1Head"},
                                           OutfitCase{2, "Outfit2Body", "Outfit2Head"},
                                           OutfitCase{3, "Outfit3Body", "Outfit3Head"},
                                           OutfitCase{4, "MainBody", "MainHead"}, OutfitCase{9, "MainBody", "MainHead"},
                                           OutfitCase{-1, "MainBody", "MainHead"}));

// --- labels and counter ---------------------------------------------------------

class LevelManagerMasterTest : public SecondCampaignSceneTest {
 protected:
  std::string Label(const char* path) { return Object(path).GetComponent<Text>()->GetText(); }
  // A level without a cutscene, past its objective: the player is playing.
  void Play(int level) {
    store_.WriteInt(keys::kMyMode, modes::kMode2);  // a mode that offers the city levels
    LoadLevel(level);
    Frame();
    Press("/" + Indexed("Objective", level) + "/Panel/OkButton");
    Frame();
  }
};

TEST_F(LevelManagerMasterTest, LabelsShowLevelTotalAndKills) {
  LoadLevel(4);
  Frame();
  // Levels are counted from 0 but shown from 1, so level 4 reads as 5, in the label and in
  // levelno.
  EXPECT_EQ(Label("/Canvas/LevelLabel"), "Level No:5");
  EXPECT_EQ(Label("/Canvas/TotalEnemyLabel"), "Enemies: " + std::to_string(Manager().Enemies.at(4)));
  EXPECT_EQ(Label("/Canvas/KilledEnemyLabel"), "/ 0");
  EXPECT_EQ(Manager().levelno, 5);

  // The counter is static and can be written without the manager; the label catches up in the next
  // frame.
  LevelManagerMaster::KilledCounter = 3;
  Frame();
  EXPECT_EQ(Label("/Canvas/KilledEnemyLabel"), "/ 3");
}

// --- ending the level -----------------------------------------------------------

struct UnlockCase {
  int lock1;
  int level;
  int expected;
};

class UnlockTest : public LevelManagerMasterTest, public ::testing::WithParamInterface<UnlockCase> {};

// The mark rises by one when it is at or below the level just won, and stays when it is above. It
// is never set from the level: winning level 3 with a mark of 0 gives 1, not 4.
TEST_P(UnlockTest, SuccessOpensTheNextLevelOnlyFromTheMark) {
  const UnlockCase& c = GetParam();
  store_.WriteInt(keys::kLock1, c.lock1);
  Play(c.level);
  Manager().Success();
  EXPECT_EQ(store_.ReadInt(keys::kLock1), c.expected);
  EXPECT_TRUE(Object("/Canvas/Successpanel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Lock1, UnlockTest,
                         ::testing::Values(UnlockCase{9, 3, 9},    // above the level: already open
                                           UnlockCase{3, 3, 4},    // equal: opens the next
                                           UnlockCase{0, 3, 1}));  // below: one step, whatever the gap

TEST_F(LevelManagerMasterTest, SuccessTwiceRaisesTheMarkOnce) {
  store_.WriteInt(keys::kLock1, 5);
  Play(5);
  Manager().Success();
  // The first call has raised the mark to 6, above level 5, so the second finds the next level
  // already open and adds nothing.
  Manager().Success();
  EXPECT_EQ(store_.ReadInt(keys::kLock1), 6);
  EXPECT_TRUE(Object("/Canvas/Successpanel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
}

TEST_F(LevelManagerMasterTest, WaitForSuccessEndsTheLevelTenSecondsLater) {
  Play(6);
  Manager().waitforsuccess();
  Frames(9.9);
  EXPECT_FALSE(Object("/Canvas/Successpanel").ActiveSelf());
  Frames(0.2);
  EXPECT_TRUE(Object("/Canvas/Successpanel").ActiveSelf());
}

TEST_F(LevelManagerMasterTest, WaitForSuccessHoldsWhilePaused) {
  Play(6);
  Manager().waitforsuccess();
  Press("/RFPScanvas/PauseButton");
  // Longer than the 10 s wait, yet none of it counts while the time scale is 0. The full wait is
  // still ahead after resuming, hence 10.1 s below.
  Frames(12);
  EXPECT_FALSE(Object("/Canvas/Successpanel").ActiveSelf());
  Press("/Canvas/Pausepanel/ResumeButton");
  Frames(10.1);
  EXPECT_TRUE(Object("/Canvas/Successpanel").ActiveSelf());
}

struct NextCase {
  int level;
  const char* scene;
};

class NextTest : public LevelManagerMasterTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextTest, StoresTheNextLevelAndLeaves) {
  const NextCase& c = GetParam();
  Play(c.level);
  // Brings up the success panel, whose button is pressed next.
  Manager().Success();
  Press("/Canvas/Successpanel/NextButton");
  // Written at the press, before the scene changes. After level 29 the value becomes 30 and the
  // main menu is loaded in place of the player selection.
  EXPECT_EQ(store_.ReadInt(keys::kMyCurrentLevel), c.level + 1);
  // Success stopped time, so the button has to start it again before the next scene.
  EXPECT_EQ(world().TimeScale(), 1.0f);
  Frame();
  EXPECT_EQ(world().SceneName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Levels, NextTest,
                         ::testing::Values(NextCase{2, "PlayerSelection"}, NextCase{28, "PlayerSelection"},
                                           NextCase{29, "Main_Menu"}));

TEST_F(LevelManagerMasterTest, GivingUpFailsTheLevelAndRestartBeginsItAgain) {
  Play(3);
  // A count other than 0, so that the reset by the restart can be seen.
  LevelManagerMaster::KilledCounter = 2;
  Press("/RFPScanvas/PauseButton");
  Press("/Canvas/Pausepanel/GiveUpButton");
  EXPECT_FALSE(Object("/Canvas/Pausepanel").ActiveSelf());
  EXPECT_TRUE(Object("/Canvas/Failpanel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);

  Press("/Canvas/Failpanel/RestartButton");
  EXPECT_EQ(world().TimeScale(), 1.0f);
  Frame();  // the reload happens at the end of this frame
  EXPECT_EQ(world().SceneName(), "MainGamePlay");
  EXPECT_EQ(LevelManagerMaster::KilledCounter.Get(), 0);
  EXPECT_FALSE(Object("/Canvas/Failpanel").ActiveSelf());
  // The reloaded manager opens the objective in its own first frame, so one more is needed after
  // the reload.
  Frame();
  EXPECT_TRUE(Object("/Objective03").ActiveSelf());
  // A restart repeats the same level, so the stored one must not move.
  EXPECT_EQ(store_.ReadInt(keys::kMyCurrentLevel), 3);
}

TEST_F(LevelManagerMasterTest, PauseFreezesAndResumeGoesOn) {
  Play(8);
  Press("/RFPScanvas/PauseButton");
  EXPECT_TRUE(Object("/Canvas/Pausepanel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
  Press("/Canvas/Pausepanel/ResumeButton");
  EXPECT_FALSE(Object("/Canvas/Pausepanel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 1.0f);
}

TEST_F(LevelManagerMasterTest, HomeLeavesForTheSecondCampaignMenu) {
  Play(8);
  Press("/RFPScanvas/PauseButton");
  Press("/Canvas/Pausepanel/HomeButton");
  // Time is running again before the menu loads; the pause must not carry over into it.
  EXPECT_EQ(world().TimeScale(), 1.0f);
  Frame();
  EXPECT_EQ(world().SceneName(), "Main_Menu");
  // Leaving through the menu keeps the stored level, unlike the next button, which advances it.
  EXPECT_EQ(store_.ReadInt(keys::kMyCurrentLevel), 8);
}

}  // namespace
}  // namespace cb::testing
