/*
 * Watches the kill count of the running LevelManagerMaster and turns it into one-time level
 * events, and also drives the conversation pages and the enemies held back by them. OnFrame
 * compares the kills with the manager's totals and either switches scene objects at once or
 * schedules a panel, which freezes the game when it opens. A flag guards each event, because its
 * condition stays true on every frame until the next kill. The manager must have run its first
 * frame before OnFrame here, since that is where its totals are filled in.
 */
#include "second_campaign/LevelHandler.h"

#include <fmt/format.h>

#include "combat/FightingPed_AA.h"
#include "core/ProgressKeys.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/packages/fps/NpcBehaviour.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"
#include "platform/store/ProgressStore.h"
#include "second_campaign/LevelManagerMaster.h"

namespace cb {

CB_DEFINE_COMPONENT(LevelHandler)

void LevelHandler::Describe(ClassBuilder<LevelHandler>& b) {
  using H = LevelHandler;
  b.Field("Destination", &H::Destination)
      .Field("Destination1", &H::Destination1)
      .Field("FinalPanel", &H::FinalPanel)
      .Field("enemyafterconv", &H::enemyafterconv)
      .Field("MsgPanel", &H::MsgPanel)
      .Field("Convers", &H::Convers)
      .Field("SecondGrouppoint", &H::SecondGrouppoint)
      .Field("TalkFirst", &H::TalkFirst)
      .Field("Counter", &H::Counter)
      .Field("blokimg", &H::blokimg)
      .Field("nextbtn", &H::nextbtn)
      .Field("thibtn", &H::thibtn)
      .Field("MainGatecollider", &H::MainGatecollider)
      .Field("once", &H::once)
      .Field("justone", &H::justone)
      .Field("seconAttack", &H::seconAttack);
  b.Method("PanelOn", &H::PanelOn)
      .Method("FinalPanelOn", &H::FinalPanelOn)
      .Method("panelok", &H::panelok)
      .Method("FirstLevelbtn", &H::FirstLevelbtn)
      .Method("Convesationfinish", &H::Convesationfinish);
}

namespace {
constexpr int kTutorialLevel = 0;
constexpr int kGateLevelA = 1;
constexpr int kGateLevelB = 15;
constexpr double kPanelDelay = 4.0;  // both kill-watch panels come 4 s after the kill
constexpr int kLastPage = 4;
}  // namespace

void TurnConversationPage(const Component& owner, int& counter, const std::vector<ObjectRef>& pages,
                          const ObjectRef& nextButton, const ObjectRef& pageButton) {
  // Fewer pages would shift the whole conversation by one without a word.
  if (pages.size() <= static_cast<std::size_t>(kLastPage))
    throw SceneDataFault("TalkFirst",
                         fmt::format("holds {} pages; a conversation needs {}", pages.size(), kLastPage + 1));
  // With kLastPage at 4, a counter of 3 hides page 3, shows page 4 and swaps the buttons. The next
  // click finds 4 and changes nothing, so page + 1 stays within the five pages.
  if (counter < 0 || counter >= kLastPage) return;
  const auto page = static_cast<std::size_t>(counter);
  counter += 1;
  owner.Req(pages, page).SetActive(false);
  owner.Req(pages, page + 1).SetActive(true);
  if (counter == kLastPage) {
    owner.Req(nextButton).SetActive(true);
    owner.Req(pageButton).SetActive(false);
  }
}

// The reference is written in OnFirstFrame, not at creation, so a caller that comes earlier gets
// the fault.
LevelHandler& LevelHandler::Running() {
  if (LevelHandler* h = ins.Get()) return *h;
  throw SceneDataFault("LevelHandler.ins", "no second-campaign level events are running in this scene");
}

void LevelHandler::OnFirstFrame() {
  ins = this;
  Counter = 0;
}

void LevelHandler::OnFrame() {
  LevelManagerMaster& manager = LevelManagerMaster::Running();
  const int kills = LevelManagerMaster::KilledCounter.Get();
  const int total = manager.TotalEnemies;

  // A MyGroup of 0 matches before the first kill and brings the second group on the first frame
  // watched.
  if (kills == manager.MyGroup && !seconAttack) {
    Req(SecondGrouppoint).SetActive(true);
    seconAttack = true;
  }
  const int level = world().Store().ReadInt(keys::kMyCurrentLevel);
  if (level == kTutorialLevel) {
    // With five enemies, the message is scheduled at the fourth kill, while the last enemy is
    // still alive.
    if (kills == total - 1 && !justone) {
      ScheduleCall(&LevelHandler::PanelOn, kPanelDelay);
      justone = true;
    }
  } else if (level == kGateLevelA || level == kGateLevelB) {
    // Fires with two enemies left: of ten, at the eighth kill. The gate collider goes at once,
    // without the panel delay.
    if (kills == total - 2 && !justone) {
      Req(MainGatecollider).SetActive(false);
      justone = true;
    }
  }
  if (kills == total && !once) {
    ScheduleCall(&LevelHandler::FinalPanelOn, kPanelDelay);
    once = true;
  }
}

void LevelHandler::PanelOn() {
  Req(MsgPanel, 0).SetActive(true);
  world().SetTimeScale(0.0f);
}

// The cue and the panel are started before time stops. The shared cue source belongs to the
// manager, so its clip is set just before playing.
void LevelHandler::FinalPanelOn() {
  LevelManagerMaster& manager = LevelManagerMaster::Running();
  AudioSource& cue = manager.Req(manager.custom);
  cue.clip = manager.clearsound;
  cue.Play();
  Req(FinalPanel).SetActive(true);
  world().SetTimeScale(0.0f);
}

// Undoes the freeze of PanelOn; it hides no panel itself.
void LevelHandler::panelok() { world().SetTimeScale(1.0f); }

void LevelHandler::FirstLevelbtn() { TurnConversationPage(*this, Counter, TalkFirst, nextbtn, thibtn); }

// Each listed enemy needs all three components, and an entry lacking one interrupts the loop with
// the earlier enemies already enabled.
void LevelHandler::Convesationfinish() {
  for (std::size_t i = 0; i < enemyafterconv.size(); ++i) {
    ReqComponent<NpcBehaviour>(enemyafterconv, i).SetEnabled(true);
    ReqComponent<FightingPed_AA>(enemyafterconv, i).SetEnabled(true);
    ReqComponent<NavMeshAgent>(enemyafterconv, i).SetEnabled(true);
  }
}

}  // namespace cb
