#include "menus/CityMissionButton.h"

#include "core/ProgressKeys.h"
#include "platform/ProgressStore.h"
#include "platform/World.h"

namespace cb {

CB_DEFINE_COMPONENT(CityMissionButton)

void CityMissionButton::OnCreated() { Refresh(); }

// Every frame: the key can change while the screen is open only through the store,
// but reading it is cheap and keeps the button honest.
void CityMissionButton::OnFrame() { Refresh(); }

void CityMissionButton::Refresh() {
  const int level = world().Store().ReadInt(keys::kMyCurrentLevel);
  Req(button).interactable = level >= 0 && level < levels::kSecondCampaignLevels;
}

}  // namespace cb
