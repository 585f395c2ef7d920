#include "core/UnlockRules.h"

#include <limits>

#include "core/ProgressKeys.h"

namespace cb {

namespace {
// A mark at the top of the range has nothing above it to open; this also keeps the
// + 1 from overflowing on a store edited by hand.
constexpr std::int32_t kMaxMark = std::numeric_limits<std::int32_t>::max();
}  // namespace

void ApplyPrisonUnlockRule(ProgressStore& store) {
  const std::int32_t lock2 = store.ReadInt(keys::kLock2);
  const std::int32_t level = store.ReadInt(keys::kMyCurrentLevelFirst);
  const std::int32_t mode = store.ReadInt(keys::kMyMode);
  const bool raise = lock2 <= level || (modes::RaisesLockOnEveryWin(mode) && lock2 < levels::kLock2Cap);
  if (raise && lock2 < kMaxMark) store.WriteInt(keys::kLock2, lock2 + 1);
  if (store.ReadInt(keys::kLock2) == levels::kLock2OpensSecondCampaign) {
    store.WriteInt(keys::kLock1, levels::kLock1FromPrison);
  }
}

void ApplySecondCampaignUnlockRule(ProgressStore& store) {
  const std::int32_t lock1 = store.ReadInt(keys::kLock1);
  if (lock1 <= store.ReadInt(keys::kMyCurrentLevel) && lock1 < kMaxMark) {
    store.WriteInt(keys::kLock1, lock1 + 1);
  }
}

}  // namespace cb
