/*
 * Turns a panel's activation and deactivation into advert requests, chosen by its serialized
 * flags. The forMenu flag is shared by the menu panels of a world, so it carries over from one
 * panel to the next.
 */
#include "core/AdsCalling.h"

#include <string>

#include "platform/engine/services/AdService.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(AdsCalling)

void AdsCalling::Describe(ClassBuilder<AdsCalling>& b) {
  b.Field("showMBanner", &AdsCalling::showMBanner)
      .Field("showInterstitial", &AdsCalling::showInterstitial)
      .Field("menuAd", &AdsCalling::menuAd)
      .Field("mBannerPosition", &AdsCalling::mBannerPosition)
      .Field("bannerPosition", &AdsCalling::bannerPosition);
}

// Takes a reference because FailField is given the field's address; a by-value copy would have an
// address outside the component.
void AdsCalling::CheckPosition(const int& position) const {
  if (position < 0 || position > 6)
    FailField(&position, "must be a banner position from 0 (top) to 6 (centre), not " + std::to_string(position));
}

void AdsCalling::OnActivated() {
  // A bad position is reported before anything is asked, so that a panel asks
  // for all of its adverts or for none.
  if (showMBanner) CheckPosition(mBannerPosition);
  if (menuAd) CheckPosition(bannerPosition);
  AdService* ads = AdService::Instance(world());
  if (showMBanner && ads) ads->ShowBanner("medium", AdService::PositionName(mBannerPosition));
  if (showInterstitial && ads) ads->ShowInterstitial();
  if (menuAd) {
    // The flag is read before it is set: the first menu showing gets just the banner, the second a
    // full-screen advert and then the banner.
    if (forMenu.Get() && ads) ads->ShowInterstitial();
    forMenu = true;  // also without the service
    if (ads) ads->ShowBanner("small", AdService::PositionName(bannerPosition));
  }
}

void AdsCalling::OnDeactivated() {
  if (!showMBanner) return;
  if (AdService* ads = AdService::Instance(world())) ads->HideMediumBanner();
}

}  // namespace cb
