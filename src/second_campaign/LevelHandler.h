#pragma once
// The second campaign's level events: the kill watch (second enemy group, the
// one-time mid-level event of levels 0, 1 and 15, the level-cleared panel), the
// level's conversation panels, the paging of the first conversation and the button
// that lets the enemies waiting for the conversation loose.
#include <vector>

#include "platform/runtime/Component.h"

namespace cb {

class LevelHandler : public Component {
  CB_COMPONENT(LevelHandler)
 public:
  // The running level events; written at the first frame.
  static inline thread_local Ref<LevelHandler> ins;
  // The running level events, or a scene-data fault when there are none.
  static LevelHandler& Running();

  ObjectRef Destination, Destination1;  // declared, unused
  ObjectRef FinalPanel;
  std::vector<ObjectRef> enemyafterconv;  // each with NpcBehaviour, FightingPed_AA and NavMeshAgent
  std::vector<ObjectRef> MsgPanel;        // entry 0: the tutorial's last-enemy message
  std::vector<ObjectRef> Convers;         // entry 0 is opened by a conversation volume
  ObjectRef SecondGrouppoint;
  std::vector<ObjectRef> TalkFirst;  // the five pages of the first conversation
  int Counter = 0;
  ObjectRef blokimg;  // declared, unused
  ObjectRef nextbtn, thibtn;
  ObjectRef MainGatecollider;
  bool once = false, justone = false, seconAttack = false;

  void OnFirstFrame() override;
  void OnFrame() override;

  void panelok();
  void FirstLevelbtn();
  void Convesationfinish();

  static void Describe(ClassBuilder<LevelHandler>& b);

 private:
  void PanelOn();
  void FinalPanelOn();
};

// Turns one page of a five-page conversation: pages 0 to 4 in turn, the last one
// bringing the next button and taking the page button away; then nothing. Fewer than
// five pages are a fault of the scene data.
void TurnConversationPage(const Component& owner, int& counter, const std::vector<ObjectRef>& pages,
                          const ObjectRef& nextButton, const ObjectRef& pageButton);

}  // namespace cb
