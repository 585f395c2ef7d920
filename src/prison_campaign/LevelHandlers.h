#pragma once
// The prison campaign's level events that no destination volume carries: the kill
// counter's events (second group, the level-21 message, the cleared panel), the
// first level's briefing pages, waking the scripted characters when a conversation
// ends, the level-1 arrest sequence, and the striking jobs of levels 4, 5 and 6
// (stone wall, commode strokes, hold-to-fill) with their bars and watchers.
#include <cstdint>
#include <vector>

#include "platform/engine/ui/Image.h"
#include "platform/runtime/Component.h"

namespace cb {

class LevelHandlers : public Component {
  CB_COMPONENT(LevelHandlers)
 public:
  // The running level events; written at the first frame.
  static inline thread_local Ref<LevelHandlers> ins;
  // The running level events, or a scene-data fault when there are none.
  static LevelHandlers& Running();

  ObjectRef FinalPanel;  // optional
  std::vector<ObjectRef> enemyafterconv;
  std::vector<ObjectRef> stones;
  std::vector<ObjectRef> positionstoneplayyer;
  std::vector<ObjectRef> MsgPanel;  // entry 0 optional
  std::vector<ObjectRef> Convers;
  ObjectRef SecondGrouppoint;  // optional
  std::vector<ObjectRef> TalkFirst;
  int Counter = 0;
  ObjectRef blokimg;
  ObjectRef nextbtn, thibtn;
  ObjectRef fade;
  ObjectRef MainGatecollider;
  ObjectRef comode;
  ObjectRef Dust;
  ObjectRef rockpart;  // optional
  bool Fillnow = false;
  Ref<Image> fillimg;
  Ref<Image> Stonecrackfill;
  ObjectRef filler;
  ObjectRef stonefiler;
  bool once = false, justone = false, seconAttack = false;
  int stroke = 0;
  bool finishfixing = false;

  void OnFirstFrame() override;
  void OnFrame() override;

  void PanelOn();
  void FinalPanelOn();
  void panelok();
  void FirstLevelbtn();
  void Convesationfinish();
  void nexbtn();
  void StoneCrack();
  void cracker();
  void btnOn();
  void Complete();
  void comodefixdown();
  void comodefixUp();
  void ComodeFill();
  void Pauuse();
  Sequence ArrestScene();

  static void Describe(ClassBuilder<LevelHandlers>& b);

 private:
  std::int32_t CurrentLevel() const;
  void SetBackIdle(std::size_t watcher, bool value);
  void ReleaseStones(std::size_t section);
};

}  // namespace cb
