/*
 * Checks the level manager on the shipped prison scene: how it sets up a level, hands over to
 * play, and ends it by success, failure or a scene change. Load creates the scene for a stored
 * level and mode, the first frame fills the labels and brings up the objective or a demo, and
 * pressing OK opens the level. One expected row per level drives the largest case through these
 * three stages. The other cases cover unlocking, the next scene, sound, pausing and delayed
 * success. Stored keys carry state from one scene to the next, so several cases write them before
 * Load or read them after a button.
 */
#include "prison_campaign/LevelManagerMasterFirst.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/AudioListener.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/minimap/Minimap.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/view/Camera.h"
#include "platform/packages/fps/NpcDamage.h"
#include "platform/packages/fps/Weapon.h"
#include "platform/packages/fps/WeaponSet.h"
#include "prison_campaign/PrisonSceneFixture.h"

namespace cb::testing {
namespace {

// The order matters: the value indexes the texture names in the level table case. Keep stands for
// the empty name, where the manager sets no texture.
enum class Outfit { Keep, Simple, Prison };
// Indexes the avatar names in the level table case, so both must keep the same order.
enum class Body { Man, Girl, Monster };
// What pressing OK on the objective leads to. The switch in the level table case holds the checks
// for each value.
enum class Ack { PlayerView, PlayerViewCrosshair, CarAt, Level0Car, Level6 };

// The expected state of one level. The rows are filled by position, so a new field in the middle
// would shift the values after it.
struct Row {
  int level;
  Outfit outfit;
  bool firstPerson;
  // Read again after the first frame for level 0 alone, where it has become 7 by then.
  int firstWeapon;    // after creation; 0 is the scene's own value
  bool owns0, owns1;  // weapons[0] is owned in the scene already
  Body body;
  int demo;  // MyDemo entry, -1: the objective shows at the first frame
  Ack ack;
  // Number of the parking place under "/Car Positions", read only for Ack::CarAt. The other rows
  // keep -1.
  int car = -1;
};

// Builds the rows in level order. Levels 0 to 20 are written out because they differ in many
// fields, and the rest come from two loops.
std::vector<Row> LevelTable() {
  using O = Outfit;
  using B = Body;
  std::vector<Row> t = {
      {0, O::Simple, false, 0, true, false, B::Man, -1, Ack::Level0Car},
      {1, O::Simple, true, 4, true, true, B::Man, 0, Ack::PlayerViewCrosshair},
      {2, O::Simple, true, 0, true, false, B::Man, 1, Ack::PlayerView},
      {3, O::Prison, true, 1, true, false, B::Man, -1, Ack::PlayerView},
      {4, O::Prison, true, 1, true, false, B::Man, -1, Ack::PlayerView},
      {5, O::Prison, true, 1, true, false, B::Man, -1, Ack::PlayerView},
      {6, O::Keep, false, 0, true, false, B::Man, -1, Ack::Level6},
      {7, O::Prison, true, 4, true, true, B::Man, 7, Ack::PlayerViewCrosshair},
      {8, O::Prison, true, 4, true, true, B::Man, -1, Ack::PlayerViewCrosshair},
      {9, O::Prison, true, 4, true, true, B::Man, 2, Ack::PlayerViewCrosshair},
      {10, O::Prison, true, 1, true, false, B::Man, 3, Ack::PlayerViewCrosshair},
      {11, O::Keep, false, 0, true, false, B::Man, 4, Ack::CarAt, 0},
      {12, O::Keep, false, 0, true, false, B::Man, 5, Ack::CarAt, 1},
      {13, O::Simple, false, 1, true, false, B::Man, -1, Ack::CarAt, 2},
      {14, O::Simple, false, 4, true, false, B::Man, 6, Ack::CarAt, 3},
      {15, O::Simple, true, 0, true, false, B::Man, -1, Ack::PlayerView},
      {16, O::Keep, true, 1, true, false, B::Girl, -1, Ack::PlayerView},
      {17, O::Keep, true, 0, true, false, B::Man, -1, Ack::PlayerView},
      {18, O::Keep, true, 0, true, false, B::Man, -1, Ack::PlayerView},
      {19, O::Keep, true, 0, true, false, B::Man, -1, Ack::PlayerView},
      {20, O::Keep, true, 1, true, false, B::Monster, -1, Ack::PlayerView},
  };
  for (int level = 21; level <= 25; ++level)
    t.push_back({level, O::Keep, true, 1, true, false, B::Monster, -1, Ack::PlayerView});
  // Level 29 is the exception in this range: it has the same weapons as its neighbours but opens
  // without the crosshair and the enemy counter.
  for (int level = 26; level <= 34; ++level)
    t.push_back({level, O::Keep, true, 4, true, true, B::Monster, -1,
                 level == 29 ? Ack::PlayerView : Ack::PlayerViewCrosshair});
  // 21 rows written out, 5 from the first loop and 9 from the second make 35.
  return t;
}

// Short readers for scene objects that several checks of the level table need.
class LevelManagerMasterFirstTest : public PrisonSceneTest {
 protected:
  std::string PentTexture() { return Manager().pent->mainTexture; }
  Camera& PlayerCamera() { return *Object("/FPS Main/Player/FPS Camera").GetComponent<Camera>(); }
  bool ControlsOn() { return Object("/FPS Controls").GetComponent<Canvas>()->Enabled(); }
  // A plain pointer, so that it can be compared by identity with the object the minimap should
  // follow.
  GameObject* MinimapTarget() { return Object("/Minimap").GetComponent<Minimap>()->target.Get(); }
};

// The level table, read from the shipped scene: every level's creation, first frame
// and acknowledgment.
TEST_F(LevelManagerMasterFirstTest, LevelTable) {
  const std::vector<Row> table = LevelTable();
  ASSERT_EQ(table.size(), 35u);
  for (const Row& row : table) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    // Everything up to the first Frame call checks what creation alone has done, before any frame
    // has run.
    Load(row.level);
    LevelManagerMasterFirst& m = Manager();
    const char* textures[] = {"", "jeans", "prison_stripes"};
    EXPECT_EQ(PentTexture(), textures[static_cast<int>(row.outfit)]);
    EXPECT_EQ(m.shirt->mainTexture, row.outfit == Outfit::Keep     ? ""
                                    : row.outfit == Outfit::Simple ? "tshirt"
                                                                   : "prison_stripes");
    EXPECT_EQ(Object("/FPS Main").ActiveSelf(), row.firstPerson);
    EXPECT_EQ(Object("/FPS Main/Player/FPS Camera/Weapons").GetComponent<WeaponSet>()->firstWeapon, row.firstWeapon);
    EXPECT_EQ(m.weapons[0]->GetComponent<Weapon>()->owned, row.owns0);
    EXPECT_EQ(m.weapons[1]->GetComponent<Weapon>()->owned, row.owns1);
    EXPECT_EQ(Object("/FPS Main").Position(), Object(Indexed("/Start ", row.level)).Position());
    // The view stays blanked until the objective is acknowledged. OK then moves the far plane to
    // 200 on foot, or to 0.1 in level 0.
    EXPECT_FLOAT_EQ(PlayerCamera().farClipPlane, 0.01f);
    EXPECT_FALSE(Object("/HUD/Crosshair").ActiveSelf());
    const char* avatars[] = {"PrisonBoy", "PrisonGirl", "Monsteravat"};
    EXPECT_EQ(m.Maincharacter->avatar.name, avatars[static_cast<int>(row.body)]);
    EXPECT_EQ(Object("/FPS Main/Player/Character/Man").ActiveSelf(), row.body == Body::Man);
    EXPECT_EQ(Object("/FPS Main/Player/Character/Girl").ActiveSelf(), row.body == Body::Girl);
    EXPECT_EQ(Object("/FPS Main/Player/Character/Monster").ActiveSelf(), row.body == Body::Monster);
    // The monster body is used from level 20 to 34, but it carries the stick only in levels 21 to
    // 25.
    EXPECT_EQ(Object("/FPS Main/Player/Character/Monster/Magic Stick").ActiveSelf(),
              row.level >= 21 && row.level <= 25);
    // Level 2 is the only one that starts with the gate collider off.
    EXPECT_EQ(Object("/Props/Gate Collider").ActiveSelf(), row.level != 2);
    EXPECT_EQ(ControlsOn(), row.level != 0 && row.level != 6);
    EXPECT_EQ(Object("/Car").ActiveSelf(), row.level == 0);

    Frame();
    EXPECT_EQ(m.TotalEnemies, m.Enemies[row.level]);
    // Levels count from 0 in the store and from 1 on screen: level 8 reads "Level No:9".
    EXPECT_EQ(m.levelno, row.level + 1);
    EXPECT_EQ(m.Levelss->GetText(), "Level No:" + std::to_string(row.level + 1));
    EXPECT_EQ(m.totalenemy->GetText(), "Enemies: " + std::to_string(m.Enemies[row.level]));
    EXPECT_EQ(m.killedenemy->GetText(), "/ 0");
    // Level 0 gets its second weapon in the first frame and not at creation, so this check and the
    // one against the row above hold at different moments.
    if (row.level == 0) {
      EXPECT_EQ(Object("/FPS Main/Player/FPS Camera/Weapons").GetComponent<WeaponSet>()->firstWeapon, 7);
      EXPECT_TRUE(m.weapons[1]->GetComponent<Weapon>()->owned);
      EXPECT_TRUE(Object("/Minimap").ActiveSelf());
    }
    GameObject& objective = Object(Indexed("/Objective ", row.level));
    // A level with a demo holds back its objective and the dialog canvas until MissionStart. The
    // others show both after the first frame.
    if (row.demo >= 0) {
      ASSERT_NE(m.OpenDemo.Get(), nullptr);
      EXPECT_EQ(m.OpenDemo->name, "Demo" + std::to_string(row.demo));
      EXPECT_FALSE(objective.ActiveSelf());
      EXPECT_FALSE(Object("/Dialog Canvas").ActiveSelf());
      m.MissionStart();
      // The removed demo and the objective that replaces it are checked only after another frame.
      Frame();
      EXPECT_EQ(m.OpenDemo.Get(), nullptr) << "MissionStart removes the demo";
    } else {
      EXPECT_EQ(m.OpenDemo.Get(), nullptr);
    }
    ASSERT_TRUE(objective.ActiveSelf());
    EXPECT_TRUE(Object("/Dialog Canvas").ActiveSelf());

    Press(Indexed("/Objective ", row.level) + "/OK");
    EXPECT_FALSE(objective.ActiveSelf());
    ASSERT_NE(m.OpenLevel.Get(), nullptr);
    EXPECT_EQ(m.OpenLevel->name, Indexed("Level", row.level));
    // The crosshair and the enemy counter appear together, and only for this kind of level.
    const bool crosshair = row.ack == Ack::PlayerViewCrosshair;
    switch (row.ack) {
      case Ack::PlayerView:
      case Ack::PlayerViewCrosshair:
        EXPECT_FLOAT_EQ(PlayerCamera().farClipPlane, 200.0f);
        EXPECT_TRUE(ControlsOn());
        EXPECT_EQ(MinimapTarget(), &Object("/FPS Main/Player/FPS Camera"));
        EXPECT_TRUE(Object("/Minimap").ActiveSelf());
        break;
      case Ack::CarAt:
        EXPECT_TRUE(Object("/Car").ActiveSelf());
        EXPECT_TRUE(Object("/Vehicle Camera").ActiveSelf());
        EXPECT_TRUE(Object("/Dashboard").ActiveSelf());
        // The listener moves from the player's camera to the vehicle camera, so the scene is heard
        // from the car and not from both places.
        EXPECT_FALSE(Object("/FPS Main/Player/FPS Camera").GetComponent<AudioListener>()->Enabled());
        EXPECT_TRUE(Object("/Vehicle Camera").GetComponent<AudioListener>()->Enabled());
        EXPECT_EQ(Object("/Car").Position(), Object("/Car Positions/Car " + std::to_string(row.car)).Position());
        EXPECT_EQ(MinimapTarget(), &Object("/Car"));
        EXPECT_TRUE(Object("/Minimap").ActiveSelf());
        break;
      // Level 0 has had its car out since creation, so there is no parking place to compare.
      case Ack::Level0Car:
        EXPECT_FLOAT_EQ(PlayerCamera().farClipPlane, 0.1f);
        EXPECT_EQ(MinimapTarget(), &Object("/Car"));
        EXPECT_TRUE(Object("/Minimap").ActiveSelf());
        EXPECT_FALSE(Object("/FPS Main/Player/FPS Camera").GetComponent<AudioListener>()->Enabled());
        break;
      // Level 6 has neither minimap nor controls, because it is played through the buttons of its
      // own content.
      case Ack::Level6:
        EXPECT_FALSE(Object("/Minimap").ActiveSelf());
        EXPECT_FALSE(ControlsOn());
        break;
    }
    EXPECT_EQ(Object("/HUD/Crosshair").ActiveSelf(), crosshair);
    EXPECT_EQ(Object("/HUD/Enemy Counter").ActiveSelf(), crosshair);
    Frame();
    EXPECT_EQ(world().FaultCount(), 0u);
  }
}

// The level content holds as many enemies as the level's total.
TEST_F(LevelManagerMasterFirstTest, LevelContentHoldsItsEnemies) {
  Load(0);
  const LevelManagerMasterFirst& m = Manager();
  ASSERT_EQ(m.Enemies.size(), 35u);
  ASSERT_EQ(m.secondGroup.size(), 35u);
  ASSERT_EQ(m.Levels.size(), 35u);
  ASSERT_EQ(m.Objectives.size(), 35u);
  ASSERT_EQ(m.PlayerPosition.size(), 35u);
  for (int level = 0; level < 35; ++level) {
    int enemies = 0;
    // Walks the level's whole object tree with an explicit stack. The visiting order does not
    // matter, since the objects are only counted.
    std::vector<const GameObject*> stack{m.Levels[level].Get()};
    while (!stack.empty()) {
      const GameObject* o = stack.back();
      stack.pop_back();
      // Police fighters ("Flesh") are enemies too: their deaths count as kills.
      if ((o->tag == "Enemy" || o->tag == "Flesh") && o->GetComponent<NpcDamage>()) ++enemies;
      for (const GameObject* c : o->Children()) stack.push_back(c);
    }
    EXPECT_EQ(enemies, m.Enemies[level]) << "level " << level;
    EXPECT_GT(m.Enemies[level], 0) << "a total of 0 would show the cleared panel 4 s into the level";
    EXPECT_FALSE(m.Objectives[level]->FindChild("Text")->GetComponent<Text>()->text.empty()) << "level " << level;
  }
}

// A success on the newest level raises Lock2 by one. On an older level modes 4 and 5 raise it as
// well, while mode 3 leaves it alone. Reaching 29 also writes 10 to Lock1, even over a larger
// value such as 15.
TEST_F(LevelManagerMasterFirstTest, SuccessAppliesTheUnlockRuleEachTime) {
  struct Case {
    const char* what;
    int mode, level, lock2, lock1;
    int lock2After, lock1After;
  };
  const Case cases[] = {
      {"newest level opens the next", 0, 3, 3, 0, 4, 0},
      {"replay in mode 3 opens nothing", 3, 3, 8, 0, 8, 0},
      {"replay in mode 4 raises the mark", 4, 3, 8, 0, 9, 0},
      {"replay in mode 5 raises the mark", 5, 3, 8, 0, 9, 0},
      {"mode 4 stops above 63", 4, 3, 64, 0, 64, 0},
      {"reaching 29 sets Lock1 to 10 over a higher value", 0, 28, 28, 15, 29, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both marks are written before Load, so each case starts from its own values and not from
    // what the previous one left in the store.
    store_.WriteInt(keys::kLock2, c.lock2);
    store_.WriteInt(keys::kLock1, c.lock1);
    Load(c.level, c.mode);
    Frame();
    Manager().Success();
    EXPECT_EQ(store_.ReadInt(keys::kLock2), c.lock2After);
    EXPECT_EQ(store_.ReadInt(keys::kLock1), c.lock1After);
    EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
    EXPECT_FALSE(Object("/Car").ActiveSelf());
    EXPECT_EQ(world().TimeScale(), 0.0f);
  }
  // Twice in one level: the rule runs twice (the game keeps no ended flag).
  store_.WriteInt(keys::kLock2, 5);
  // Level 5 in mode 4 with a mark of 5: the first success makes it 6 and the second 7.
  Load(5, 4);
  Frame();
  Manager().Success();
  Manager().Success();
  EXPECT_EQ(store_.ReadInt(keys::kLock2), 7);
}

// The choice of scene depends on the index after the increase. From level 34 it is 35 and leads to
// the shooting game in both modes tried. From level 29 it is 30, which leads to the main menu in
// mode 5 but stays in the prison scene in mode 4.
TEST_F(LevelManagerMasterFirstTest, NextHandsOverByTheNewIndex) {
  struct Case {
    int level, mode;
    std::string_view scene;
  };
  const Case cases[] = {{34, 0, scenes::kShootingGame}, {34, 5, scenes::kShootingGame}, {29, 5, scenes::kMainMenukyn},
                        {29, 4, scenes::kGamePlaykyn},  {5, 5, scenes::kGamePlaykyn},   {0, 0, scenes::kGamePlaykyn}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " mode " + std::to_string(c.mode));
    Load(c.level, c.mode);
    Frame();
    // Failing first mutes the sound, so that the volume of 1 checked after Next shows that Next
    // restored it.
    Manager().Failed();
    Press("/Fail Panel/Restart");  // the volume stays 0 through a restart
    Frame();
    EXPECT_EQ(world().ListenerVolume(), 0.0f);
    Frame();
    Manager().Success();
    Press("/Success Panel/Next");
    EXPECT_EQ(store_.ReadInt(keys::kMyCurrentLevelFirst), c.level + 1);
    EXPECT_EQ(world().TimeScale(), 1.0f);
    EXPECT_EQ(world().ListenerVolume(), 1.0f);
    // The button only asks for the scene. The change is checked after the next frame.
    Frame();
    EXPECT_EQ(world().SceneName(), c.scene);
    EXPECT_EQ(store_.ReadInt(keys::kMyMode), c.mode);
  }
}

// Where the table starts a level with one weapon in hand and owns another, the one
// in hand is not made the player's as well: after the first frame the pistol is
// held and not owned.
TEST_F(LevelManagerMasterFirstTest, FirstWeaponInHandIsNotOwnedWhereTheTableKeepsThemApart) {
  for (const Row& row : LevelTable()) {
    // Keeps the levels that start with weapon 1 in hand without owning it. These are 3, 4, 5, 10,
    // 13, 16 and 20 to 25.
    if (row.firstWeapon != 1 || row.owns1) continue;
    SCOPED_TRACE("level " + std::to_string(row.level));
    Load(row.level);
    Frame();
    auto& set = *Object("/FPS Main/Player/FPS Camera/Weapons").GetComponent<WeaponSet>();
    if (row.firstPerson) {
      EXPECT_EQ(set.CurrentIndex(), 1);  // a car level takes it in hand on foot
    }
    EXPECT_FALSE(Manager().weapons[1]->GetComponent<Weapon>()->owned);
    EXPECT_TRUE(Manager().weapons[0]->GetComponent<Weapon>()->owned);
  }
}

// A store edited by hand to the largest index keeps it rather than wrapping round
// to the smallest.
TEST_F(LevelManagerMasterFirstTest, NextAtTheLargestIndexKeepsIt) {
  Load(34);
  Frame();
  Manager().Success();
  // Written after the level has loaded and just before Next, which works from the stored value and
  // not from the loaded level 34.
  store_.WriteInt(keys::kMyCurrentLevelFirst, std::numeric_limits<std::int32_t>::max());
  Press("/Success Panel/Next");
  EXPECT_EQ(store_.ReadInt(keys::kMyCurrentLevelFirst), std::numeric_limits<std::int32_t>::max());
}

// Restart brings back time but not sound, so the new scene is still muted. Resume then restores
// the volume, and after a second failure Home does so on the way to the menu.
TEST_F(LevelManagerMasterFirstTest, FailedSilencesUntilResumeHomeOrNext) {
  Load(8);
  Frame();
  Manager().Failed();
  EXPECT_EQ(world().ListenerVolume(), 0.0f);
  EXPECT_TRUE(Object("/Fail Panel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
  Press("/Fail Panel/Restart");
  EXPECT_EQ(world().TimeScale(), 1.0f);
  Frame();
  EXPECT_EQ(world().SceneName(), scenes::kGamePlaykyn);
  EXPECT_EQ(world().ListenerVolume(), 0.0f);
  Frame();
  // Pausing first is what makes the Resume button available in the restarted scene.
  Press("/FPS Controls/Pause");
  Press("/Pause Panel/Resume");
  EXPECT_EQ(world().ListenerVolume(), 1.0f);

  Manager().Failed();
  Press("/Fail Panel/Home");
  EXPECT_EQ(world().ListenerVolume(), 1.0f);
  EXPECT_EQ(world().TimeScale(), 1.0f);
  Frame();
  EXPECT_EQ(world().SceneName(), scenes::kMainMenukyn);
}

// In level 0 the engine sound is switched off with the pause and back on with Resume. On foot the
// car itself is hidden, and its child must keep its own active flag through both calls.
TEST_F(LevelManagerMasterFirstTest, PauseSilencesTheCarOnlyWhileItIsOut) {
  Load(0);  // starts in the car
  Frame();
  GameObject& engine = Object("/Car/Engine Sound");
  Press("/Dashboard/Pause");
  EXPECT_FALSE(engine.ActiveSelf());
  EXPECT_TRUE(Object("/Pause Panel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 0.0f);
  Press("/Pause Panel/Resume");
  EXPECT_TRUE(engine.ActiveSelf());
  EXPECT_FALSE(Object("/Pause Panel").ActiveSelf());
  EXPECT_EQ(world().TimeScale(), 1.0f);

  Load(8);  // on foot: the hidden car's child is left alone
  Frame();
  // Paused and Resume are called directly here, since only their effect on the car is of interest.
  Manager().Paused();
  EXPECT_TRUE(Object("/Car/Engine Sound").ActiveSelf());
  Manager().Resume();
  EXPECT_TRUE(Object("/Car/Engine Sound").ActiveSelf());
  EXPECT_EQ(world().FaultCount(), 0u);
}

// The two calls differ in their delay: waitforsuccess2 takes 4 s and waitforsuccess 10 s. Each is
// checked 0.1 s before and 0.1 s after.
TEST_F(LevelManagerMasterFirstTest, DelayedSuccessAndVictory) {
  Load(8);
  Frame();
  Manager().waitforsuccess2();
  Frames(3.9);
  EXPECT_FALSE(Object("/Success Panel").ActiveSelf());
  Frames(0.2);
  EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
  // The trophy button opens the victory view inside the success panel.
  Press("/Success Panel/Trophy");
  EXPECT_TRUE(Object("/Success Panel/Victory").ActiveSelf());

  Load(8);
  Frame();
  Manager().waitforsuccess();
  Frames(9.9);
  EXPECT_FALSE(Object("/Success Panel").ActiveSelf());
  Frames(0.2);
  EXPECT_TRUE(Object("/Success Panel").ActiveSelf());
}

// The manager's music runs from the scene's start; level 1 silences it for its
// opening phone call, and the mission start plays it in every level.
TEST_F(LevelManagerMasterFirstTest, MusicStopsForTheLevel1CallOnly) {
  struct Case {
    int level;
    bool duringDemo;
  };
  // Both levels open with a demo, so the silence in level 1 belongs to that level and not to demos
  // in general.
  for (const Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Load(c.level);
    Frame();
    AudioSource& music = *Object("/Level Manager").GetComponent<AudioSource>();
    EXPECT_EQ(music.isPlaying(), c.duringDemo);
    Manager().MissionStart();
    EXPECT_TRUE(music.isPlaying());
  }
}

// The label is rewritten from the static counter as frames run, so a value set from outside shows
// after one frame.
TEST_F(LevelManagerMasterFirstTest, KillLabelFollowsTheCounter) {
  Load(8);
  Frame();
  LevelManagerMasterFirst::KilledCounter = 3;
  Frame();
  EXPECT_EQ(Manager().killedenemy->GetText(), "/ 3");
}

}  // namespace
}  // namespace cb::testing
