#pragma once
// The advert requests of a panel: when it is shown it asks the advertising
// service for its medium banner, its full-screen advert and, on menu panels, the
// small banner (with a full-screen advert first on every menu showing but the
// first of the run); when it is hidden it hides its medium banner again.
#include "platform/runtime/Component.h"
#include "platform/runtime/PerWorld.h"

namespace cb {

class AdsCalling : public Component {
  CB_COMPONENT(AdsCalling)
 public:
  bool showMBanner = false;
  bool showInterstitial = false;
  bool menuAd = false;
  int mBannerPosition = 0;  // the service's banner positions: top (0) ... centre (6)
  int bannerPosition = 0;

  // A menu panel has been shown in this run (one world: one scenario file, one
  // console session).
  static inline thread_local PerWorld<bool> forMenu;

  void OnActivated() override;
  void OnDeactivated() override;

  static void Describe(ClassBuilder<AdsCalling>& b);

 private:
  void CheckPosition(const int& position) const;
};

}  // namespace cb
