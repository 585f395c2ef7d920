/*
 * Plays through the mode and level menu, mostly in the shipped scene, and checks which buttons
 * open, which panels show, what is stored and which scene comes next. ModeMenuTest turns mode and
 * level numbers into object paths and reads highlights and locks back as lists or counts. Progress
 * marks are written before the menu loads, since they are applied on its first frame.
 * ShortListMenuTest builds the same component by hand with lists of a few entries, where a mark
 * easily runs past the end.
 */
#include "menus/Menumangerkyn.h"

#include <gtest/gtest.h>

#include "MenuTestWorld.h"
#include "core/ProgressKeys.h"
#include "core/UnlockRules.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/ui/Text.h"

namespace cb::test {
namespace {

constexpr const char* kModes = "/Canvas/LevelSelection/ModeButtons";
constexpr const char* kPrison = "/Canvas/LevelSelection/PrisonLevels";
constexpr const char* kCity = "/Canvas/LevelSelection/CityLevels";

// Mode numbers go into the name unchanged: ModePath(3, "Hover") ends in "ModeButtons/Mode3/Hover".
// Without a child the path is the button itself.
std::string ModePath(int mode, const char* child = nullptr) {
  std::string p = std::string(kModes) + "/Mode" + std::to_string(mode);
  return child ? p + "/" + child : p;
}
// Object names count from 1 and are padded to two digits while indexes count from 0: index 8 gives
// "Level09" and index 9 gives "Level10".
std::string LevelPath(const char* list, int index, const char* child = nullptr) {
  const std::string number = std::to_string(index + 1);
  std::string p = std::string(list) + "/Level" + (index + 1 < 10 ? "0" : "") + number;
  return child ? p + "/" + child : p;
}

class ModeMenuTest : public MenuTestWorld {
 protected:
  // Opens the level-selection panel as the player does.
  void OpenLevelSelection() {
    // The panel opens one frame after the press, so the Frame is needed before the assertion. A
    // failed assertion leaves this helper only; the calling test goes on.
    Load("Main_Menukyn");
    Press("/Canvas/ModeSelection/ModesButton");
    Frame();
    ASSERT_TRUE(Shown("/Canvas/LevelSelection"));
  }
  // Reads the objects' own active flags, so the answer does not depend on whether the panel around
  // them is open. Modes come out in rising order, ready to be compared with an expected list.
  std::vector<int> ShownHighlights() {
    std::vector<int> out;
    for (int m = 0; m < 6; ++m)
      if (Object(ModePath(m, "Hover")).ActiveSelf()) out.push_back(m);
    return out;
  }
  // The level lists are still closed when the unlock test counts, which works because the icon's
  // own flag is read and not its visibility on screen.
  int LocksHidden(const char* list, int count) {
    int hidden = 0;
    for (int i = 0; i < count; ++i) hidden += Object(LevelPath(list, i, "Lock")).ActiveSelf() ? 0 : 1;
    return hidden;
  }
  std::vector<int> LevelHighlights(const char* list, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
      if (Object(LevelPath(list, i, "Hover")).ActiveSelf()) out.push_back(i);
    return out;
  }
};

// --- unlock state at the first frame ----------------------------------------

struct UnlockCase {
  const char* name;
  // The value of "Lock1", the mark of the city levels, which also opens modes 1 and 2.
  int lock1;
  // The value of "Lock2", the mark of the prison levels, which also opens mode 0.
  int lock2;
  std::vector<bool> modeOpen;  // Modes[0..2]
  std::vector<int> highlights;
  bool hintsShown;
  int cityLocksHidden;
  int prisonLocksHidden;
  std::vector<int> cityHighlight;
  std::vector<int> prisonHighlight;
};

class ModeMenuUnlockTest : public ModeMenuTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(ModeMenuUnlockTest, FirstFrameAppliesTheProgressMarks) {
  const UnlockCase& c = GetParam();
  // A zero mark is left unwritten, so the fresh-install row runs with the keys absent from the
  // store.
  if (c.lock1) store_.WriteInt("Lock1", c.lock1);
  if (c.lock2) store_.WriteInt("Lock2", c.lock2);
  OpenLevelSelection();
  for (int i = 0; i < 3; ++i) {
    // Button and lock icon are checked as opposites: a mode that can be chosen must not still wear
    // its lock.
    EXPECT_EQ(Interactable(ModePath(i)), c.modeOpen[i]) << "mode button " << i;
    EXPECT_EQ(Object(ModePath(i, "Lock")).ActiveSelf(), !c.modeOpen[i]) << "mode lock " << i;
  }
  for (int i = 3; i < 6; ++i) EXPECT_TRUE(Interactable(ModePath(i))) << "mode " << i << " is never locked";
  EXPECT_EQ(ShownHighlights(), c.highlights);
  EXPECT_EQ(Object("/Canvas/LevelSelection/ModeButtons/Level5Text").ActiveSelf(), c.hintsShown);
  EXPECT_EQ(Object("/Canvas/LevelSelection/ModeButtons/Level6Text").ActiveSelf(), c.hintsShown);
  EXPECT_EQ(LocksHidden(kCity, 30), c.cityLocksHidden);
  EXPECT_EQ(LocksHidden(kPrison, 35), c.prisonLocksHidden);
  EXPECT_EQ(LevelHighlights(kCity, 30), c.cityHighlight);
  EXPECT_EQ(LevelHighlights(kPrison, 35), c.prisonHighlight);
  EXPECT_EQ(Faults(), "");
}

// A mark is the highest open index, so it hides one lock more than its value: 14 hides 15 and 10
// hides 11. Neighbouring rows pin the limit for mode 0, closed at 13 and open at 14. When several
// modes are open, the highest one gets the highlight, as with 10 and 29, which open modes 0 and 1
// and light 1.
INSTANTIATE_TEST_SUITE_P(
    Marks, ModeMenuUnlockTest,
    ::testing::Values(UnlockCase{"FreshInstall", 0, 0, {false, false, false}, {}, true, 1, 1, {0}, {0}},
                      UnlockCase{"Lock2At14", 0, 14, {true, false, false}, {0}, true, 1, 15, {0}, {14}},
                      UnlockCase{"Lock2At13", 0, 13, {false, false, false}, {}, true, 1, 14, {0}, {13}},
                      UnlockCase{"Lock1At10", 10, 29, {true, true, false}, {1}, false, 11, 30, {10}, {29}},
                      UnlockCase{"Lock1At25", 25, 0, {false, true, true}, {2}, false, 26, 1, {25}, {0}},
                      // Beyond both lists: every lock hidden, no highlight, nothing faulted.
                      UnlockCase{"BeyondTheLists", 30, 64, {true, true, true}, {2}, false, 30, 35, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A menu built in code with short lists, for the edges the shipped scene is too long to show.
class ShortListMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetTraceSink([this](const TraceEvent& e) {
      if (e.kind == TraceKind::Fault) faults.push_back(e.text);
    });
  }
  // Names are the prefix and the index, and the starting state is given by the caller: locks start
  // active and highlights inactive, so a change must come from the menu.
  std::vector<ObjectRef> Objects(const std::string& prefix, int count, bool active) {
    std::vector<ObjectRef> out;
    for (int i = 0; i < count; ++i) out.push_back(&world.CreateObject(prefix + std::to_string(i), nullptr, active));
    return out;
  }
  // Leaves the first frame to the caller, so marks written before the next Step are the ones
  // applied. The argument sets the length of the city lists; the prison lists have three entries.
  Menumangerkyn& Build(int lockM1Entries) {
    GameObject& o = world.CreateObject("Menu");
    o.AddComponent<AudioSource>();
    auto& m = o.AddComponent<Menumangerkyn>();
    m.mybtnclick = o.GetComponent<AudioSource>();
    m.LockM1 = Objects("CityLock", lockM1Entries, true);
    m.levelHover = Objects("CityHover", lockM1Entries, false);
    m.Lockfirst = Objects("PrisonLock", 3, true);
    m.levelHover2 = Objects("PrisonHover", 3, false);
    for (int i = 0; i < 3; ++i) {
      GameObject& button = world.CreateObject("Mode" + std::to_string(i));
      // Starts closed, so an open mode button after the first frame was opened by the menu.
      button.AddComponent<Button>().interactable = false;
      m.Modes.push_back(&button);
    }
    m.ModeLock = Objects("ModeLock", 3, true);
    m.Modehover = Objects("ModeHover", 6, false);
    m.LevelaPanel = Objects("Panel", 6, false);
    m.loading = &world.CreateObject("Loading", nullptr, false);
    m.mode_selection = &world.CreateObject("ModeSelection");
    m.level_selection = &world.CreateObject("LevelSelection", nullptr, false);
    m.level5text = &world.CreateObject("Hint5");
    m.level6text = &world.CreateObject("Hint6");
    return m;
  }
  static int CountActive(const std::vector<ObjectRef>& list) {
    int n = 0;
    for (const ObjectRef& r : list) n += r->ActiveSelf() ? 1 : 0;
    return n;
  }
  // The world holds a pointer to this store, so the store has to be declared first and destroyed
  // last.
  MemoryProgressStore store;
  World world{WorldOptions{nullptr, &store}};
  std::vector<std::string> faults;
};

TEST_F(ShortListMenuTest, Lock1TenWithFourCityLocksHidesAllFourAndHighlightsNone) {
  // Index 10 lies far past the last entry, 3. The locks up to the end of the list must still be
  // hidden, while the highlight has no entry to go to.
  store.WriteInt("Lock1", 10);
  Menumangerkyn& m = Build(4);
  world.Step(1.0 / 60);
  EXPECT_EQ(CountActive(m.LockM1), 0);
  EXPECT_EQ(CountActive(m.levelHover), 0);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(ShortListMenuTest, PrisonMarkBeyondItsListIsSkipped) {
  store.WriteInt("Lock2", 3);  // one past the three entries
  Menumangerkyn& m = Build(4);
  world.Step(1.0 / 60);
  EXPECT_EQ(CountActive(m.Lockfirst), 0);
  EXPECT_EQ(CountActive(m.levelHover2), 0);
  EXPECT_EQ(CountActive(m.LockM1), 3) << "Lock1 0 opens city level 0 only";
  EXPECT_TRUE(faults.empty()) << faults.front();
}

// --- mode choice -------------------------------------------------------------

struct ModeCase {
  // One press on a mode: the number stored, the panel and highlight shown at once, and the scene
  // one frame later.
  int mode;
  const char* panel;  // nullptr: no panel shown
  std::vector<int> highlights;
  const char* scene;  // scene after the frame
};

class ModeChoiceTest : public ModeMenuTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeChoiceTest, StoresTheModeAndShowsItsPanel) {
  const ModeCase& c = GetParam();
  // These two marks open modes 0, 1 and 2, whose buttons Tap could not press otherwise.
  store_.WriteInt("Lock1", 25);
  store_.WriteInt("Lock2", 14);
  OpenLevelSelection();
  // Drops what was recorded while the panel opened, so the single click expected below belongs to
  // the mode choice.
  events_.clear();
  if (c.mode <= 5) Tap("Menumangerkyn", "Mode_Selection", c.mode);
  else  // no button carries an unknown mode; the handler still has to cope
    world_->InvokeByName(Comp<Menumangerkyn>("/Menu"), "Mode_Selection", c.mode);
  // Stored for mode 7 as well: the number is written even if the menu has no panel for it.
  EXPECT_EQ(Read("MyMode"), c.mode);
  EXPECT_EQ(Events(TraceKind::Sound), std::vector<std::string>{"click"});
  EXPECT_EQ(ShownHighlights(), c.highlights);
  // The null test comes first because a string must not be built from a null pointer; a null panel
  // means that this list has to stay hidden.
  EXPECT_EQ(Shown(kPrison), c.panel && std::string(c.panel) == kPrison);
  EXPECT_EQ(Shown(kCity), c.panel && std::string(c.panel) == kCity);
  Frame();
  EXPECT_EQ(world_->SceneName(), c.scene);
  EXPECT_EQ(Faults(), "");
}

// Mode 1 is the one that leaves for another scene, and it does so without a level list. Mode 2
// shows the city list, modes 0, 3, 4 and 5 share the prison list, and 7 shows neither and clears
// the highlights.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeChoiceTest,
    ::testing::Values(ModeCase{0, kPrison, {0}, "Main_Menukyn"}, ModeCase{1, nullptr, {1}, "Shooting game"},
                      ModeCase{2, kCity, {2}, "Main_Menukyn"}, ModeCase{3, kPrison, {3}, "Main_Menukyn"},
                      ModeCase{4, kPrison, {4}, "Main_Menukyn"}, ModeCase{5, kPrison, {5}, "Main_Menukyn"},
                      ModeCase{7, nullptr, {}, "Main_Menukyn"}),
    [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST_F(ModeMenuTest, ModeChoiceHidesThePanelOfTheModeBefore) {
  OpenLevelSelection();
  Tap("Menumangerkyn", "Mode_Selection", 3);
  // Mode 7 has no panel of its own to cover the old one, so the prison list can be gone only
  // because the choice hid it.
  world_->InvokeByName(Comp<Menumangerkyn>("/Menu"), "Mode_Selection", 7);
  EXPECT_FALSE(Shown(kPrison));
  EXPECT_TRUE(ShownHighlights().empty());
}

// A stored mode and the list that the continue button opens for it, null for none.
struct ContinueCase {
  int storedMode;
  const char* panel;
};

class ContinueTest : public ModeMenuTest, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(ContinueTest, ShowsThePanelOfTheStoredModeForModesZeroToThree) {
  store_.WriteInt("MyMode", GetParam().storedMode);
  OpenLevelSelection();
  events_.clear();
  Press("/Canvas/LevelSelection/ContinueButton");
  EXPECT_EQ(Events(TraceKind::Sound), std::vector<std::string>{"click"});
  const char* panel = GetParam().panel;
  EXPECT_EQ(Shown(kPrison), panel && std::string(panel) == kPrison);
  EXPECT_EQ(Shown(kCity), panel && std::string(panel) == kCity);
}

// This differs from choosing a mode: stored mode 1 shows the city list here but loads a scene when
// chosen, and modes 4 and 5 show nothing here but open the prison list when chosen.
INSTANTIATE_TEST_SUITE_P(StoredModes, ContinueTest,
                         ::testing::Values(ContinueCase{0, kPrison}, ContinueCase{1, kCity}, ContinueCase{2, kCity},
                                           ContinueCase{3, kPrison}, ContinueCase{4, nullptr},
                                           ContinueCase{5, nullptr}),
                         [](const auto& info) { return "StoredMode" + std::to_string(info.param.storedMode); });

TEST_F(ModeMenuTest, ContinueHidesNothing) {
  OpenLevelSelection();
  Tap("Menumangerkyn", "Mode_Selection", 5);
  // Changes the stored mode without going through the menu, so the prison list of mode 5 stays
  // open and the continue button adds the city list beside it.
  store_.WriteInt("MyMode", 2);
  Press("/Canvas/LevelSelection/ContinueButton");
  EXPECT_TRUE(Shown(kPrison));
  EXPECT_TRUE(Shown(kCity));
}

// --- level choice ------------------------------------------------------------

struct LevelCase {
  // One press on a level: the mode in force, the list and index pressed, the key that receives the
  // index and the scene that follows.
  int mode;
  const char* list;
  int index;
  const char* key;
  const char* scene;
};

class LevelChoiceTest : public ModeMenuTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelChoiceTest, StoresTheLevelAndLoadsTheSelectionScreenAfterOneSecond) {
  const LevelCase& c = GetParam();
  store_.WriteInt("MyMode", c.mode);
  // 29 and 34 are the last indexes of the 30 city and 35 prison levels.
  store_.WriteInt("Lock1", 29);  // every level open
  store_.WriteInt("Lock2", 34);
  OpenLevelSelection();
  events_.clear();
  Object(c.list).SetActive(true);  // the panel this mode's player would see
  Press(LevelPath(c.list, c.index));
  EXPECT_EQ(Read(c.key), c.index);
  EXPECT_TRUE(Shown("/Canvas/Loading"));
  EXPECT_EQ(Events(TraceKind::Sound), std::vector<std::string>{"click"});
  // 0.9 s is still inside the delay and 1.1 s is past it, so the load happens at about one second
  // and not at the press.
  Frames(0.9);
  EXPECT_EQ(world_->SceneName(), "Main_Menukyn");
  Frames(0.2);
  EXPECT_EQ(world_->SceneName(), c.scene);
  EXPECT_EQ(Faults(), "");
}

// The list decides the key and the mode decides the scene: modes 3 and 4 go to "CarSelection 1",
// while 0, 2, 5 and the unknown 7 go to "PlayerSelection". Indexes 34 and 29 cover the last entry
// of each list.
INSTANTIATE_TEST_SUITE_P(Modes, LevelChoiceTest,
                         ::testing::Values(LevelCase{0, kPrison, 0, "MyCurrentLevel_First", "PlayerSelection"},
                                           LevelCase{2, kCity, 7, "MyCurrentLevel", "PlayerSelection"},
                                           LevelCase{3, kPrison, 34, "MyCurrentLevel_First", "CarSelection 1"},
                                           LevelCase{4, kPrison, 12, "MyCurrentLevel_First", "CarSelection 1"},
                                           LevelCase{5, kPrison, 29, "MyCurrentLevel_First", "PlayerSelection"},
                                           LevelCase{7, kCity, 29, "MyCurrentLevel", "PlayerSelection"}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST_F(ModeMenuTest, ModeReadWhenTheSecondIsOverDecidesTheScene) {
  store_.WriteInt("MyMode", 0);
  OpenLevelSelection();
  Object(kPrison).SetActive(true);
  Press(LevelPath(kPrison, 0));
  // Changed while the delay runs. Mode 0 would lead to "PlayerSelection", so arriving at
  // "CarSelection 1" proves that the mode is read at the end and not at the press.
  store_.WriteInt("MyMode", 4);
  Frames(1.1);
  EXPECT_EQ(world_->SceneName(), "CarSelection 1");
}

TEST_F(ModeMenuTest, OnlyUnlockedLevelsCanBePressed) {
  store_.WriteInt("Lock2", 3);
  store_.WriteInt("Lock1", 0);
  OpenLevelSelection();
  Tap("Menumangerkyn", "Mode_Selection", 5);
  // A mark of 3 opens indexes 0 to 3, so 3 and 4 are the two sides of the limit.
  EXPECT_TRUE(Comp<Button>(LevelPath(kPrison, 3)).Pressable());
  EXPECT_FALSE(Comp<Button>(LevelPath(kPrison, 4)).Pressable());
  EXPECT_EQ(FindButton("Menumangerkyn", "SelectLevelFirst", 4, true), nullptr);
  // Hiding and showing the list again keeps the locks in force.
  world_->InvokeByName(Comp<Menumangerkyn>("/Menu"), "Mode_Selection", 7);
  // Makes sure that the list really was hidden; otherwise the next step would not test showing it
  // again.
  ASSERT_FALSE(Shown(kPrison));
  Tap("Menumangerkyn", "Mode_Selection", 4);
  EXPECT_FALSE(Comp<Button>(LevelPath(kPrison, 4)).Pressable());
  EXPECT_TRUE(Comp<Button>(LevelPath(kPrison, 0)).Pressable());
}

// --- panels and back ---------------------------------------------------------

TEST_F(ModeMenuTest, ModesButtonSwapsThePanelsAtTheNextFrame) {
  Load("Main_Menukyn");
  Press("/Canvas/ModeSelection/ModesButton");
  // Between the press and the next frame neither panel is up: the old one goes at once and the new
  // one comes a frame later.
  EXPECT_FALSE(Shown("/Canvas/ModeSelection"));
  EXPECT_FALSE(Shown("/Canvas/LevelSelection"));
  Frame();
  EXPECT_TRUE(Shown("/Canvas/LevelSelection"));
}

TEST_F(ModeMenuTest, MapShowsTheLoadingScreenForFiveSeconds) {
  Load("Main_Menukyn");
  Press("/Canvas/ModeSelection/MapButton");
  EXPECT_TRUE(Shown("/Canvas/Loading"));
  // 4.9 s and then 5.1 s in total, one check on either side of the five seconds.
  Frames(4.9);
  EXPECT_FALSE(Shown("/Canvas/LevelSelection"));
  Frames(0.2);
  EXPECT_FALSE(Shown("/Canvas/Loading"));
  EXPECT_TRUE(Shown("/Canvas/LevelSelection"));
}

TEST_F(ModeMenuTest, CloseOnTheLoadingScreenHidesIt) {
  Load("Main_Menukyn");
  Press("/Canvas/ModeSelection/MapButton");
  // Pressed with no frame in between, so the loading screen is closed by the button and not by its
  // timer.
  Press("/Canvas/Loading/CloseButton");
  EXPECT_FALSE(Shown("/Canvas/Loading"));
}

TEST_F(ModeMenuTest, BackGoesToTheDaySelector) {
  OpenLevelSelection();
  Press("/Canvas/LevelSelection/BackButton");
  Frame();
  EXPECT_EQ(world_->SceneName(), "cityselectionkyn");
}

TEST_F(ModeMenuTest, LockedModeButtonCannotBePressed) {
  OpenLevelSelection();
  // With true as the last argument the search accepts pressable buttons alone. In an empty store
  // modes 0 and 2 are closed, while mode 3 has no lock.
  EXPECT_EQ(FindButton("Menumangerkyn", "Mode_Selection", 0, true), nullptr);
  EXPECT_EQ(FindButton("Menumangerkyn", "Mode_Selection", 2, true), nullptr);
  EXPECT_NE(FindButton("Menumangerkyn", "Mode_Selection", 3, true), nullptr);
}

// The two hints stand until the second campaign opens ("Lock1" >= 10); they must name
// the prison level (as the player counts it) whose first win opens it in the modes
// that raise the mark one level at a time.
TEST_F(ModeMenuTest, HintsNameThePrisonLevelWhoseWinOpensTheSecondCampaign) {
  // Searches for the level by running the real unlock rule, so the hint texts are compared with
  // the rule and not with a number copied into the test. -1 means not found yet and also keeps the
  // loop going.
  int opening = -1;
  for (int index = 0; index < levels::kPrisonLevels && opening < 0; ++index) {
    MemoryProgressStore progress;
    // Mark and current level are set to the same index, the state of a player who wins the newest
    // open level for the first time. A new store each round keeps the rounds independent.
    progress.WriteInt(keys::kLock2, index);
    progress.WriteInt(keys::kMyCurrentLevelFirst, index);
    ApplyPrisonUnlockRule(progress);
    if (progress.ReadInt(keys::kLock1) >= Menumangerkyn::kSecondModeLock1) opening = index;
  }
  ASSERT_GE(opening, 0);
  OpenLevelSelection();
  // The index becomes the player's count by adding 1. The space at the end keeps a short number
  // from matching the start of a longer one: "prison level 1 " is not found in "prison level 12 ".
  const std::string named = "prison level " + std::to_string(opening + 1) + " ";
  for (const char* hint : {"Level5Text", "Level6Text"}) {
    const std::string text = Comp<Text>(std::string(kModes) + "/" + hint).GetText();
    EXPECT_NE(text.find(named), std::string::npos) << hint << ": " << text;
  }
}

}  // namespace
}  // namespace cb::test
