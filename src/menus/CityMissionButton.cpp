#include "menus/CityMissionButton.h"

#include "core/ProgressKeys.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb {

CB_DEFINE_COMPONENT(CityMissionButton)

void CityMissionButton::Describe(ClassBuilder<CityMissionButton>& b) { b.Field("button", &CityMissionButton::button); }

void CityMissionButton::OnCreated() { Refresh(); }

// Every frame: the key can change while the screen is open only through the store,
// but reading it is cheap and keeps the button honest.
void CityMissionButton::OnFrame() { Refresh(); }

void CityMissionButton::Refresh() {
  const ProgressStore& store = world().Store();
  const int level = store.ReadInt(keys::kMyCurrentLevel);
  const int mode = store.ReadInt(keys::kMyMode);
  const bool campaignMode = mode == modes::kMode1 || mode == modes::kMode2;
  Req(button).interactable = campaignMode && level >= 0 && level < levels::kSecondCampaignLevels;
}

}  // namespace cb
