#pragma once
// Keeps the selection screen's second-campaign start button pressable only while
// the second campaign can be played: in a mode whose level menu lists that
// campaign (modes 1 and 2; in the prison modes its fighters would look for the
// prison level manager), and while "MyCurrentLevel" names one of its levels (after
// the last level the key holds 30 until a level button writes it again, and the
// gameplay scene would find no level to set up).
#include "platform/engine/ui/Button.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class CityMissionButton : public Component {
  CB_COMPONENT(CityMissionButton)
 public:
  Ref<Button> button;  // the start button of the second campaign

  void OnCreated() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<CityMissionButton>& b);

 private:
  void Refresh();
};

}  // namespace cb
