#pragma once
// A conversation panel's own paging, for a panel that needs no level events.
#include <vector>

#include "platform/runtime/Component.h"

namespace cb {

class Conversation_Manager : public Component {
  CB_COMPONENT(Conversation_Manager)
 public:
  std::vector<ObjectRef> TalkFirst;  // at least five pages, page 0 shown first
  int Counter = 0;
  ObjectRef blokimg;  // declared, unused
  ObjectRef nextbtn, thibtn;

  void OnFirstFrame() override;
  void FirstLevelbtn();

  static void Describe(ClassBuilder<Conversation_Manager>& b);
};

}  // namespace cb
