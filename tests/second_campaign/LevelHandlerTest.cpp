/*
 * Checks how LevelHandler turns the kill counter into level events and button presses into
 * conversation pages. Start sets the level's totals and runs the first frame; after that a test
 * writes the static KilledCounter and runs a frame, so the handler sees exactly the values the
 * test chose. The second group and the gate react to the value seen, while the two panels follow 4
 * s later and stop time. The paging tests press FirstLevelbtn directly, and Conversation_Manager
 * is run over the same pages to show that it behaves alike.
 */
#include "second_campaign/LevelHandler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "combat/FightingPed_AA.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/packages/fps/NpcBehaviour.h"
#include "platform/scene/SceneFileError.h"
#include "second_campaign/Conversation_Manager.h"
#include "second_campaign/SecondCampaignRig.h"

namespace cb::testing {
namespace {

// The number of pages a conversation needs; with fewer, FirstLevelbtn throws instead of turning.
constexpr int kPages = 5;

class LevelHandlerTest : public SecondCampaignRig {
 protected:
  LevelHandlerTest() {
    GameObject& holder = Make("LevelHandler");
    events_ = &holder.AddComponent<LevelHandler>();
    events_->FinalPanel = &Make("FinalPanel", false);
    events_->MsgPanel = {&Make("MsgPanel", false)};
    events_->SecondGrouppoint = &Make("SecondGroup", false);
    events_->MainGatecollider = &Make("MainGateBlocker");
    // Page 0 is the one already open, matching a Counter of 0.
    for (int i = 0; i < kPages; ++i) events_->TalkFirst.push_back(&Make("Page" + std::to_string(i), i == 0));
    // The two buttons start in opposite states and trade places when the last page opens.
    events_->nextbtn = &Make("Next", false);
    events_->thibtn = &Make("Turn");
  }
  // The level's totals, then the first frame.
  void Start(int level, int total, int group) {
    // The totals must be in place before the frame, because the first frame already compares them
    // with the counter: in level 0 with a total of 1 and no kills, one target is left at once and
    // the message is due.
    SetLevel(level);
    manager_->TotalEnemies = total;
    manager_->MyGroup = group;
    Frame();
  }
  bool Shown(const ObjectRef& ref) { return ref->ActiveSelf(); }
  // A snapshot in page order, so that one comparison covers every page, including those that
  // should not have changed.
  std::vector<bool> PagesShown() {
    std::vector<bool> shown;
    for (const ObjectRef& page : events_->TalkFirst) shown.push_back(page->ActiveSelf());
    return shown;
  }

  LevelHandler* events_ = nullptr;
};

struct KillCase {
  const char* name;
  // A group of 9 lies above every counter value in the cases that use it, which keeps the second
  // group out of the result.
  int level, total, group;
  std::vector<int> kills;  // the counter at each frame after the first
  // The state expected 4.1 s after the last count; gateHidden means that the blocker is gone.
  bool secondGroup, gateHidden, message, cleared;
};
// Makes a failing case print its name, where the test library would otherwise dump the bytes of
// the struct.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillWatchTest : public LevelHandlerTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillWatchTest, FiresTheEventsTiedToTheCountsItLandsOn) {
  const KillCase& c = GetParam();
  Start(c.level, c.total, c.group);
  for (int kills : c.kills) {
    LevelManagerMaster::KilledCounter = kills;
    Frame();
  }
  // Long enough for the 4 s delay of the message and the cleared panel. The second group and the
  // gate need no delay, but are read here too.
  Frames(4.1);
  EXPECT_EQ(Shown(events_->SecondGrouppoint), c.secondGroup);
  EXPECT_EQ(!Shown(events_->MainGatecollider), c.gateHidden);
  EXPECT_EQ(Shown(events_->MsgPanel[0]), c.message);
  EXPECT_EQ(Shown(events_->FinalPanel), c.cleared);
  EXPECT_EQ(world_.FaultCount(), 0u);
}

// The events need an exact match, not a threshold. With a group of 2, the counts 1 then 3 never
// show the group; with a total of 5, going from 4 to 6 never clears the level; the gate stays when
// 3 is jumped over by 2 then 4. Values that coincide fire together, as with a group and total of
// 2.
INSTANTIATE_TEST_SUITE_P(
    Levels, KillWatchTest,
    ::testing::Values(KillCase{"group_reached", 3, 5, 2, {1, 2}, true, false, false, false},
                      KillCase{"group_zero_at_first_frame", 3, 5, 0, {}, true, false, false, false},
                      KillCase{"group_skipped_by_two_kills", 3, 5, 2, {1, 3}, false, false, false, false},
                      KillCase{"group_and_total_same_frame", 3, 2, 2, {2}, true, false, false, true},
                      KillCase{"total_skipped_past", 3, 5, 9, {4, 6}, false, false, false, false},
                      KillCase{"tutorial_one_left", 0, 3, 9, {2}, false, false, true, false},
                      KillCase{"tutorial_total_one_at_first_frame", 0, 1, 9, {}, false, false, true, false},
                      KillCase{"gate_level_1_third_of_five", 1, 5, 9, {3}, false, true, false, false},
                      KillCase{"gate_level_15_third_of_five", 15, 5, 9, {3}, false, true, false, false},
                      KillCase{"gate_skipped", 1, 5, 9, {2, 4}, false, false, false, false},
                      KillCase{"no_gate_elsewhere", 2, 5, 9, {3}, false, false, false, false},
                      KillCase{"no_message_elsewhere", 5, 3, 9, {2}, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelHandlerTest, TutorialMessageFreezesFourSecondsAfterOneIsLeftUntilOk) {
  Start(0, 3, 9);
  LevelManagerMaster::KilledCounter = 2;
  Frame();
  Frames(3.9);
  EXPECT_FALSE(Shown(events_->MsgPanel[0]));
  Frames(0.2);
  EXPECT_TRUE(Shown(events_->MsgPanel[0]));
  EXPECT_EQ(world_.TimeScale(), 0.0f);
  // Only restarts time. Taking the panel away is left to whatever else the button is wired to.
  events_->panelok();
  EXPECT_EQ(world_.TimeScale(), 1.0f);
  EXPECT_TRUE(Shown(events_->MsgPanel[0])) << "panelok hides no panel";
}

TEST_F(LevelHandlerTest, ClearedPanelComesOnceWithItsSoundAndFreezes) {
  Start(4, 2, 9);
  LevelManagerMaster::KilledCounter = 2;
  Frame();
  Frames(3.9);
  EXPECT_FALSE(Shown(events_->FinalPanel));
  Frames(0.2);
  EXPECT_TRUE(Shown(events_->FinalPanel));
  EXPECT_EQ(world_.TimeScale(), 0.0f);
  EXPECT_EQ(manager_->custom->clip.name, "levelclear");
  EXPECT_EQ(Plays("levelclear"), 1u);
  EXPECT_FALSE(Shown(manager_->Successpanel)) << "success comes from a destination volume";
  // Time has to run again first, or the following 5 s would pass frozen and prove nothing. The
  // counter still equals the total of 2 in all those frames, so this shows that the event does not
  // repeat.
  events_->panelok();
  Frames(5);
  EXPECT_EQ(Plays("levelclear"), 1u);
  EXPECT_EQ(world_.TimeScale(), 1.0f);
}

struct PageCase {
  int before;
  int after;
  int shown;  // the page shown after the press; -1: as before
  // True when the press has swapped the buttons, so that nextbtn is shown and thibtn hidden.
  bool lastButtons;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << "counter " << c.before; }

class PagingTest : public LevelHandlerTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PagingTest, TurnsOnePageByTheCounter) {
  const PageCase& c = GetParam();
  Start(3, 5, 9);
  // Sets the counter without turning pages, so the pages keep their starting state: page 0 open
  // and the others hidden.
  events_->Counter = c.before;
  const std::vector<bool> before = PagesShown();
  events_->FirstLevelbtn();
  EXPECT_EQ(events_->Counter, c.after);
  if (c.shown < 0) {
    EXPECT_EQ(PagesShown(), before);
  } else {
    std::vector<bool> expected(kPages, false);
    expected[static_cast<std::size_t>(c.shown)] = true;
    // Only from counter 0 is the whole picture known. From 2, for example, page 2 is hidden and
    // page 3 shown, but page 0 is still open from the setup, so just the two pages touched are
    // checked.
    if (c.before == 0) EXPECT_EQ(PagesShown(), expected);
    else EXPECT_TRUE(PagesShown()[static_cast<std::size_t>(c.shown)]);
    EXPECT_FALSE(PagesShown()[static_cast<std::size_t>(c.before)]);
  }
  EXPECT_EQ(Shown(events_->nextbtn), c.lastButtons);
  EXPECT_EQ(Shown(events_->thibtn), !c.lastButtons);
}

// Only the press from 3 to 4 swaps the buttons. Starting at 4, at 7 or at -1 the press does
// nothing at all, so the buttons are still as the fixture made them.
INSTANTIATE_TEST_SUITE_P(Counters, PagingTest,
                         ::testing::Values(PageCase{0, 1, 1, false}, PageCase{1, 2, 2, false}, PageCase{2, 3, 3, false},
                                           PageCase{3, 4, 4, true}, PageCase{4, 4, -1, false},
                                           PageCase{7, 7, -1, false}, PageCase{-1, -1, -1, false}));

TEST_F(LevelHandlerTest, FivePressesShowPagesOneToFourThenNothing) {
  Start(3, 5, 9);
  for (int press = 1; press <= 5; ++press) {
    events_->FirstLevelbtn();
    std::vector<bool> expected(kPages, false);
    // The fifth press finds the counter at 4 and changes nothing, so page 4 is expected for both
    // the fourth and the fifth.
    expected[static_cast<std::size_t>(std::min(press, 4))] = true;
    EXPECT_EQ(PagesShown(), expected) << "press " << press;
  }
  EXPECT_EQ(events_->Counter, 4);
  EXPECT_TRUE(Shown(events_->nextbtn));
  EXPECT_FALSE(Shown(events_->thibtn));
}

TEST_F(LevelHandlerTest, FewerThanFivePagesAreRefusedBeforeAnyPageTurns) {
  Start(3, 5, 9);
  // Takes out page 0, the only open one, so the four pages left are all hidden and any page that
  // turned would stand out.
  events_->TalkFirst.erase(events_->TalkFirst.begin());
  auto& talk = Make("Talk").AddComponent<Conversation_Manager>();
  talk.TalkFirst = events_->TalkFirst;
  const std::vector<bool> before = PagesShown();
  // The plus sign turns each lambda into a plain function pointer; without it the two would have
  // different types and could not share the list.
  for (auto* press : {+[](LevelHandler&h, Conversation_Manager&) { h.FirstLevelbtn(); },
                      +[](LevelHandler&, Conversation_Manager&c) { c.FirstLevelbtn(); }}) {
    try {
      press(*events_, talk);
      ADD_FAILURE() << "four pages turned";
    } catch (const SceneDataFault& fault) {
      EXPECT_EQ(fault.Field(), "TalkFirst");
      EXPECT_STREQ(fault.what(), "holds 4 pages; a conversation needs 5");
    }
  }
  // The size is checked before anything is touched: a refused press leaves the pages and the
  // counter as they were.
  EXPECT_EQ(PagesShown(), before);
  EXPECT_EQ(events_->Counter, 0);
}

TEST_F(LevelHandlerTest, ConversationManagerPagesTheSameWay) {
  auto& talk = Make("Talk").AddComponent<Conversation_Manager>();
  talk.TalkFirst = events_->TalkFirst;
  talk.nextbtn = events_->nextbtn;
  talk.thibtn = events_->thibtn;
  // A stale value that the first frame must reset. If it stayed at 3, the first press would open
  // page 4 and leave page 0 open as well.
  talk.Counter = 3;
  Frame();  // its first frame starts the paging from page 0
  // Two presses more than the four turns there are, so the last ones must be ignored.
  for (int press = 0; press < 6; ++press) talk.FirstLevelbtn();
  EXPECT_EQ(talk.Counter, 4);
  EXPECT_EQ(PagesShown(), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_TRUE(Shown(events_->nextbtn));
}

TEST_F(LevelHandlerTest, ConversationEndLetsTheWaitingFightersLoose) {
  Start(2, 5, 9);
  // The list is still empty here, which must be accepted without a fault.
  events_->Convesationfinish();  // none waiting: nothing happens
  EXPECT_EQ(world_.FaultCount(), 0u);
  for (const char* name : {"Fighter A", "Fighter B"}) {
    GameObject& fighter = Make(name, false);
    // All three components start switched off, so each check below shows a switch made by
    // Convesationfinish. The checks do not look at whether the fighter's object itself is shown.
    fighter.AddComponent<NpcBehaviour>().SetEnabled(false);
    fighter.AddComponent<FightingPed_AA>().SetEnabled(false);
    fighter.AddComponent<NavMeshAgent>().SetEnabled(false);
    events_->enemyafterconv.push_back(&fighter);
  }
  events_->Convesationfinish();
  for (const ObjectRef& fighter : events_->enemyafterconv) {
    EXPECT_TRUE(fighter->GetComponent<NpcBehaviour>()->Enabled());
    EXPECT_TRUE(fighter->GetComponent<FightingPed_AA>()->Enabled());
    EXPECT_TRUE(fighter->GetComponent<NavMeshAgent>()->Enabled());
  }
}

}  // namespace
}  // namespace cb::testing
