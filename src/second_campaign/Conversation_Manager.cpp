/*
 * Each FirstLevelbtn call hands the page list, Counter and both buttons to TurnConversationPage,
 * which does the paging.
 */
#include "second_campaign/Conversation_Manager.h"

#include "platform/reflect/ClassBuilder.h"
#include "second_campaign/LevelHandler.h"

namespace cb {

CB_DEFINE_COMPONENT(Conversation_Manager)

void Conversation_Manager::Describe(ClassBuilder<Conversation_Manager>& b) {
  using C = Conversation_Manager;
  b.Field("TalkFirst", &C::TalkFirst)
      .Field("Counter", &C::Counter)
      .Field("blokimg", &C::blokimg)
      .Field("nextbtn", &C::nextbtn)
      .Field("thibtn", &C::thibtn);
  b.Method("FirstLevelbtn", &C::FirstLevelbtn);
}

// Counter is also a described field, so a value given to it before the first frame is dropped
// here.
void Conversation_Manager::OnFirstFrame() { Counter = 0; }

void Conversation_Manager::FirstLevelbtn() { TurnConversationPage(*this, Counter, TalkFirst, nextbtn, thibtn); }

}  // namespace cb
