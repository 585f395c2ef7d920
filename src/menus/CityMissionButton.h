#pragma once
// Keeps the selection screen's second-campaign start button pressable only while
// "MyCurrentLevel" names a level of that campaign. The screen is also the one of
// the on-foot prison modes, and after the last second-campaign level the key holds
// 30 until a level button writes it again; starting the gameplay scene with that
// index would find no level to set up.
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Handle.h"

namespace cb {

class CityMissionButton : public Component {
  CB_COMPONENT(CityMissionButton)
 public:
  Ref<Button> button;  // the start button of the second campaign

  void OnCreated() override;
  void OnFrame() override;

  static void Describe(ClassBuilder<CityMissionButton>& b) { b.Field("button", &CityMissionButton::button); }

 private:
  void Refresh();
};

}  // namespace cb
