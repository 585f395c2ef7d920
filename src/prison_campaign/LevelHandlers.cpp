/*
 * Runs a prison level's scripted events. Each frame, OnFrame compares the kill count with the
 * manager's totals to release a second group and bring up panels, and it advances the hold-to-fill
 * bar. The striking job goes through three calls that share the stroke count: StoneCrack raises it
 * and schedules btnOn, and cracker, called from outside, shows the effect of the current stroke in
 * between. Panels stop game time, and panelok starts it again. Winning paths end in the manager's
 * Success.
 */
#include "prison_campaign/LevelHandlers.h"

#include "combat/FightingPed_AA.h"
#include "core/ProgressKeys.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/navigation/NavMeshAgent.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/view/Camera.h"
#include "platform/packages/fps/NpcBehaviour.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"
#include "prison_campaign/LevelManagerMasterFirst.h"

namespace cb {

CB_DEFINE_COMPONENT(LevelHandlers)

void LevelHandlers::Describe(ClassBuilder<LevelHandlers>& b) {
  using H = LevelHandlers;
  b.Field("FinalPanel", &H::FinalPanel).Field("enemyafterconv", &H::enemyafterconv).Field("stones", &H::stones);
  b.Field("positionstoneplayyer", &H::positionstoneplayyer).Field("MsgPanel", &H::MsgPanel);
  b.Field("Convers", &H::Convers).Field("SecondGrouppoint", &H::SecondGrouppoint).Field("TalkFirst", &H::TalkFirst);
  b.Field("Counter", &H::Counter)
      .Field("blokimg", &H::blokimg)
      .Field("nextbtn", &H::nextbtn)
      .Field("thibtn", &H::thibtn);
  b.Field("fade", &H::fade).Field("MainGatecollider", &H::MainGatecollider).Field("comode", &H::comode);
  b.Field("Dust", &H::Dust).Field("rockpart", &H::rockpart).Field("Fillnow", &H::Fillnow);
  b.Field("fillimg", &H::fillimg).Field("Stonecrackfill", &H::Stonecrackfill).Field("filler", &H::filler);
  b.Field("stonefiler", &H::stonefiler).Field("once", &H::once).Field("justone", &H::justone);
  b.Field("seconAttack", &H::seconAttack).Field("stroke", &H::stroke).Field("finishfixing", &H::finishfixing);

  b.Method("PanelOn", &H::PanelOn).Method("FinalPanelOn", &H::FinalPanelOn).Method("panelok", &H::panelok);
  b.Method("FirstLevelbtn", &H::FirstLevelbtn).Method("Convesationfinish", &H::Convesationfinish);
  b.Method("nexbtn", &H::nexbtn).Method("StoneCrack", &H::StoneCrack).Method("cracker", &H::cracker);
  b.Method("btnOn", &H::btnOn).Method("Complete", &H::Complete);
  b.Method("comodefixdown", &H::comodefixdown).Method("comodefixUp", &H::comodefixUp);
  b.Method("ComodeFill", &H::ComodeFill).Method("Pauuse", &H::Pauuse).Method("ArrestScene", &H::ArrestScene);
}

namespace {
constexpr int kStoneWallLevel = 4;
constexpr int kCommodeLevel = 5;
constexpr int kCommodeAnimationLevel = 6;
constexpr int kArrestLevel = 1;
constexpr int kLastEnemyMessageLevel = 21;
constexpr int kStrokes = 6;              // a striking job is won at its sixth stroke
constexpr int kFirstSectionStroke = 3;   // the stone wall's first section falls at the third
constexpr std::size_t kStoneBodies = 3;  // children of a stone section that carry rigid bodies
constexpr float kFillPerSecond = 0.1f;   // a full hold-to-fill bar takes 10 seconds of holding
// Three strokes bring the bar to 0.9. btnOn then empties it for the second section, which again
// takes three.
constexpr float kStoneStrokeFill = 0.3f;
constexpr float kCommodeStrokeFill = 0.2f;
constexpr float kBlindFarClip = 0.01f;
constexpr float kPlayerViewFarClip = 200.0f;

// Meant for references a scene may leave unset, where nothing happens. Req is used for those the
// step cannot do without.
void ShowIfSet(const ObjectRef& ref, bool show) {
  if (GameObject* o = ref.Get()) o->SetActive(show);
}
}  // namespace

// Relies on OnFirstFrame having set ins, and throws when ins holds nothing, so callers need no
// null check.
LevelHandlers& LevelHandlers::Running() {
  if (LevelHandlers* h = ins.Get()) return *h;
  throw SceneDataFault("LevelHandlers.ins", "no prison level events are running in this scene");
}

std::int32_t LevelHandlers::CurrentLevel() const { return world().Store().ReadInt(keys::kMyCurrentLevelFirst); }

// The watcher must exist and have an Animator. Callers for which it is optional test the entry
// first.
void LevelHandlers::SetBackIdle(std::size_t watcher, bool value) {
  ReqComponent<Animator>(enemyafterconv, watcher).SetBool("BackIdle", value);
}

void LevelHandlers::ReleaseStones(std::size_t section) {
  GameObject& stone = Req(stones, section);
  for (std::size_t i = 0; i < kStoneBodies; ++i) {
    GameObject* piece = stone.Child(i);
    auto* body = piece ? piece->GetComponent<Rigidbody>() : nullptr;
    if (!body)
      FailField(&stones, "entry " + std::to_string(section) + ": " + stone.Path() + " needs a Rigidbody on child " +
                             std::to_string(i));
    // Clearing the flag hands the piece to physics, so it can fall. Pieces are released one at a
    // time, so a fault on child 2 leaves children 0 and 1 already loose.
    body->isKinematic = false;
  }
}

void LevelHandlers::OnFirstFrame() {
  ins = this;
  // Only the page counter is reset here; the other flags and the stroke count keep their scene
  // values.
  Counter = 0;
}

void LevelHandlers::OnFrame() {
  LevelManagerMasterFirst& manager = LevelManagerMasterFirst::Running();
  const int killed = LevelManagerMasterFirst::KilledCounter.Get();

  // The count stays equal to MyGroup for many frames, so the flag is what limits this to one run.
  // The two blocks below use their flags in the same way.
  if (killed == manager.MyGroup && !seconAttack) {
    ShowIfSet(SecondGrouppoint, true);
    seconAttack = true;
  }
  // With 10 enemies in total this matches at the ninth kill, and the message follows 2 seconds
  // later.
  if (CurrentLevel() == kLastEnemyMessageLevel && killed == manager.TotalEnemies - 1 && !justone) {
    ScheduleCall(&LevelHandlers::PanelOn, 2.0);
    justone = true;
  }
  if (killed == manager.TotalEnemies && !once) {
    ScheduleCall(&LevelHandlers::FinalPanelOn, 4.0);
    once = true;
  }
  // comodefixdown starts the filling and comodefixUp pauses it without emptying the bar: 4 seconds
  // of holding give 0.4, and the next press goes on from there.
  if (Fillnow) {
    Image& bar = Req(fillimg);
    bar.SetFillAmount(bar.fillAmount + kFillPerSecond * static_cast<float>(world().Time().delta));
    // The exact comparison relies on SetFillAmount stopping at 1.0. A frame of 0.02 seconds adds
    // 0.002, and such steps could otherwise pass 1.0 without ever equalling it.
    if (bar.fillAmount == 1.0f) {
      ShowIfSet(rockpart, false);
      if (!enemyafterconv.empty() && enemyafterconv[0].Get()) SetBackIdle(0, false);
      // From now on comodefixdown ignores further presses.
      finishfixing = true;
      Fillnow = false;
      ComodeFill();
    }
  }
}

void LevelHandlers::ComodeFill() {
  if (enemyafterconv.size() > 1 && enemyafterconv[1].Get()) SetBackIdle(1, true);
}

void LevelHandlers::PanelOn() {
  if (!MsgPanel.empty()) ShowIfSet(MsgPanel[0], true);
  world().SetTimeScale(0.0f);
}

void LevelHandlers::panelok() {
  world().SetTimeScale(1.0f);
  // Only level 1 follows its message with a scene; elsewhere play simply resumes.
  if (CurrentLevel() == kArrestLevel) StartSequence(ArrestScene());
}

void LevelHandlers::FinalPanelOn() {
  LevelManagerMasterFirst& manager = LevelManagerMasterFirst::Running();
  AudioSource& cue = manager.Req(manager.custom);
  cue.clip = manager.clearsound;
  cue.Play();
  ShowIfSet(FinalPanel, true);
  // Time stays stopped after this; within this class only panelok sets it back to 1.
  world().SetTimeScale(0.0f);
}

// SecondGrouppoint appears after 1 second, the view is blanked and the player moved after 6, and
// the level succeeds after 10.
Sequence LevelHandlers::ArrestScene() {
  co_await WaitSeconds{1.0};
  ShowIfSet(SecondGrouppoint, true);
  co_await WaitSeconds{5.0};
  {
    // The reference lives only in this block and is not held across the next wait; the manager is
    // looked up again afterwards.
    LevelManagerMasterFirst& m = LevelManagerMasterFirst::Running();
    m.ReqComponent<Camera>(m.myPlayerCam).farClipPlane = kBlindFarClip;
    m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(false);
    m.Req(m.myPlayer).PlaceAt(m.Req(m.PlayerPosition, static_cast<std::size_t>(CurrentLevel())));
    ShowIfSet(SecondGrouppoint, false);
    Req(MainGatecollider).SetActive(true);
  }
  co_await WaitSeconds{4.0};
  LevelManagerMasterFirst::Running().Success();
}

void LevelHandlers::FirstLevelbtn() {
  // Counter is the index of the page on view: at 1, page 1 is hidden, page 2 shown and Counter
  // becomes 2. The step from 3 to 4 also swaps thibtn for nextbtn, so TalkFirst needs five
  // entries.
  if (Counter >= 0 && Counter <= 2) {
    const auto page = static_cast<std::size_t>(Counter);
    Req(TalkFirst, page).SetActive(false);
    Req(TalkFirst, page + 1).SetActive(true);
    Counter += 1;
  } else if (Counter == 3) {
    Counter = 4;
    Req(TalkFirst, 3).SetActive(false);
    Req(TalkFirst, 4).SetActive(true);
    Req(nextbtn).SetActive(true);
    Req(thibtn).SetActive(false);
  }
  // From the fifth page on the page button does nothing.
}

void LevelHandlers::nexbtn() {
  LevelManagerMasterFirst& m = LevelManagerMasterFirst::Running();
  m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(true);
}

void LevelHandlers::Convesationfinish() {
  // Each entry needs all three components. An empty list just brings the canvas back.
  for (std::size_t i = 0; i < enemyafterconv.size(); ++i) {
    ReqComponent<NavMeshAgent>(enemyafterconv, i).SetEnabled(true);
    ReqComponent<FightingPed_AA>(enemyafterconv, i).SetEnabled(true);
    ReqComponent<NpcBehaviour>(enemyafterconv, i).SetEnabled(true);
  }
  LevelManagerMasterFirst& m = LevelManagerMasterFirst::Running();
  m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(true);
}

void LevelHandlers::StoneCrack() {
  const std::int32_t level = CurrentLevel();
  if (level == kStoneWallLevel) {
    ScheduleCall(&LevelHandlers::btnOn, 1.0);
    // Here stroke still counts the strokes before this one: 0 to 2 use the first watcher, 3 to 5
    // the second, one for each stone section.
    if (stroke <= 2) SetBackIdle(0, true);
    else if (stroke <= 5) SetBackIdle(1, true);
  } else if (level == kCommodeLevel) {
    ScheduleCall(&LevelHandlers::btnOn, 2.0);
    if (stroke <= 5) SetBackIdle(0, true);
  }
  // Raised after the watcher is chosen but before cracker and btnOn, which compare it with the
  // number of the current stroke, counted from 1.
  stroke += 1;
  // Stays off while the stroke runs; btnOn normally switches it on again.
  Req(MainGatecollider).SetActive(false);
}

void LevelHandlers::cracker() {
  const std::int32_t level = CurrentLevel();
  if (level == kStoneWallLevel) {
    Image& bar = Req(Stonecrackfill);
    bar.SetFillAmount(bar.fillAmount + kStoneStrokeFill);
    ShowIfSet(rockpart, true);
    if (stroke == kFirstSectionStroke) ReleaseStones(0);
    if (stroke == kStrokes) ReleaseStones(1);
  } else if (level == kCommodeLevel) {
    Image& bar = Req(Stonecrackfill);
    bar.SetFillAmount(bar.fillAmount + kCommodeStrokeFill);
    Req(Dust).SetActive(true);
    if (stroke == kStrokes) ReqComponent<Animator>(comode).SetEnabled(true);
  } else if (level == kCommodeAnimationLevel) {
    ReqComponent<Animator>(comode).SetEnabled(true);
    // Level 6 counts no strokes: a single call starts the animation and ends the level 3 seconds
    // later.
    ScheduleCall(&LevelHandlers::Complete, 3.0);
  }
}

void LevelHandlers::btnOn() {
  const std::int32_t level = CurrentLevel();
  if (level == kStoneWallLevel) {
    ShowIfSet(rockpart, false);
    if (stroke == kStrokes) {
      LevelManagerMasterFirst::Running().Success();
      return;
    }
    // The third stroke moves the job to the second section: the bar starts again from 0, but
    // stroke goes on from 3 to 6. The early return skips the reset at the end, so MainGatecollider
    // stays off.
    if (stroke == kFirstSectionStroke) {
      Req(Stonecrackfill).SetFillAmount(0.0f);
      Req(fade).SetActive(true);
      for (std::size_t watcher : {std::size_t{0}, std::size_t{1}}) {
        GameObject& w = Req(enemyafterconv, watcher);
        if (!w.Parent())
          FailField(&enemyafterconv, "entry " + std::to_string(watcher) + ": " + w.Path() + " has no parent");
        // Hiding the parent takes everything else under it out of view along with the watcher.
        w.Parent()->SetActive(false);
      }
      LevelManagerMasterFirst& m = LevelManagerMasterFirst::Running();
      m.ReqComponent<Camera>(m.myPlayerCam).farClipPlane = kPlayerViewFarClip;
      m.ReqComponent<Canvas>(m.RFPScanvas).SetEnabled(true);
      m.Req(m.myPlayer).PlaceAt(Req(positionstoneplayyer, 0));
      return;
    }
  } else if (level == kCommodeLevel) {
    Req(Dust).SetActive(false);
    if (stroke == kStrokes) {
      ReqComponent<Animator>(comode).SetEnabled(true);
      SetBackIdle(0, false);
      // With the 2-second delay of btnOn itself, success comes 6 seconds after the sixth
      // StoneCrack.
      ScheduleCall(&LevelHandlers::Complete, 4.0);
      return;
    }
  } else {
    return;
  }
  // Ordinary strokes of levels 4 and 5 end here, ready for the next one. Both watchers are
  // required, even in level 5, where StoneCrack uses only the first.
  SetBackIdle(0, false);
  SetBackIdle(1, false);
  Req(MainGatecollider).SetActive(true);
}

// Gives ScheduleCall a method of this class to run; CutsceneManager calls it too.
void LevelHandlers::Complete() { LevelManagerMasterFirst::Running().Success(); }

void LevelHandlers::comodefixdown() {
  if (finishfixing) return;
  ShowIfSet(rockpart, true);
  if (!enemyafterconv.empty() && enemyafterconv[0].Get()) SetBackIdle(0, true);
  Fillnow = true;
}

void LevelHandlers::comodefixUp() {
  ShowIfSet(rockpart, false);
  if (!enemyafterconv.empty() && enemyafterconv[0].Get()) SetBackIdle(0, false);
  Fillnow = false;
}

void LevelHandlers::Pauuse() { LevelManagerMasterFirst::Running().Paused(); }

}  // namespace cb
