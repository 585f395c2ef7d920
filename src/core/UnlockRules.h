#pragma once
// The two unlock rules, applied by the level managers on every won level.
#include "platform/store/ProgressStore.h"

namespace cb {

// Prison campaign, in this order: read Lock2 and MyCurrentLevel_First; if
// Lock2 <= level, or the mode is 4 or 5 and Lock2 <= 63, write Lock2 + 1; then, if
// Lock2 now reads 29, write Lock1 = 10 (also over a higher Lock1, and again on every
// later win while Lock2 stays 29).
void ApplyPrisonUnlockRule(ProgressStore& store);

// Second campaign: if Lock1 <= MyCurrentLevel, write Lock1 + 1.
void ApplySecondCampaignUnlockRule(ProgressStore& store);

}  // namespace cb
