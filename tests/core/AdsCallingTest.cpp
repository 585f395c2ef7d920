/*
 * Shows and hides panels carrying AdsCalling and compares the advert service's log of requests
 * with what each showing should ask for. Panels are built inactive, so their flags are in place
 * before SetActive triggers the requests. Take empties the log, so each check sees only what came
 * after the one before. The static forMenu is shared by the panels of a run and decides whether a
 * menu showing starts with a full-screen advert.
 */
#include "core/AdsCalling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/services/AdService.h"
#include "platform/runtime/World.h"

namespace cb {
namespace {

using Requests = std::vector<std::string>;

// Panels made inactive, shown and hidden as a player would see them.
struct Panels {
  // Declared before `ads`, whose initialiser uses it: members are initialised in order of
  // declaration.
  World world;
  AdService& ads = world.Service<AdService>();
  GameObject& Panel(const char* name, bool mBanner, bool interstitial, bool menu, int mPos = 0, int pos = 0) {
    GameObject& o = world.CreateObject(name, nullptr, false);
    auto& a = o.AddComponent<AdsCalling>();
    a.showMBanner = mBanner;
    a.showInterstitial = interstitial;
    a.menuAd = menu;
    a.mBannerPosition = mPos;
    a.bannerPosition = pos;
    return o;
  }
  Requests Take() {
    // Copied before the log is cleared, so the caller keeps the requests.
    Requests r = ads.Requests();
    ads.ClearRequests();
    return r;
  }
};

TEST(AdsCallingTest, TheFirstMenuShowingOfTheRunAsksOnlyForTheSmallBannerAndEveryLaterOneForAFullScreenAdvertFirst) {
  Panels p;
  EXPECT_FALSE(AdsCalling::forMenu.Get()) << "false when a run starts";
  // The last argument picks the small banner's place: 1 gives bottom, 0 gives top.
  GameObject& menu = p.Panel("Menu", false, false, true, 0, 1);
  GameObject& levels = p.Panel("Levels", false, false, true, 0, 0);
  menu.SetActive(true);
  EXPECT_EQ(p.Take(), (Requests{"banner small bottom"}));
  EXPECT_TRUE(AdsCalling::forMenu.Get());
  menu.SetActive(false);
  EXPECT_EQ(p.Take(), Requests{}) << "the small banner is never hidden here";
  levels.SetActive(true);
  EXPECT_EQ(p.Take(), (Requests{"interstitial", "banner small top"}));
  levels.SetActive(false);
  menu.SetActive(true);
  EXPECT_EQ(p.Take(), (Requests{"interstitial", "banner small bottom"})) << "the same panel again";
}

TEST(AdsCallingTest, APanelWithBothFlagsAsksForTheMediumBannerThenAFullScreenAdvertAndHidesTheBanner) {
  Panels p;
  GameObject& result = p.Panel("Result", true, true, false, 6);
  // The second round shows that these flags have no first-time exception such as menus have.
  for (int showing = 0; showing < 2; ++showing) {
    result.SetActive(true);
    EXPECT_EQ(p.Take(), (Requests{"banner medium centre", "interstitial"}));
    result.SetActive(false);
    EXPECT_EQ(p.Take(), (Requests{"hide medium banner"}));
  }
  EXPECT_FALSE(AdsCalling::forMenu.Get()) << "only menu panels count as menus";
}

TEST(AdsCallingTest, WithoutTheServiceNothingIsAskedButTheMenuShowingCounts) {
  Panels p;
  p.ads.present = false;
  GameObject& menu = p.Panel("Menu", true, true, true, 2, 3);
  menu.SetActive(true);
  menu.SetActive(false);
  EXPECT_EQ(p.Take(), Requests{});
  EXPECT_TRUE(AdsCalling::forMenu.Get());
  p.ads.present = true;
  // The showing without the service already set forMenu, so this panel counts as a later one and
  // the full-screen advert comes first.
  p.Panel("Second", false, false, true, 0, 1).SetActive(true);
  EXPECT_EQ(p.Take(), (Requests{"interstitial", "banner small bottom"}));
}

TEST(AdsCallingTest, EachWorldIsARunOfItsOwn) {
  {
    Panels first;
    first.Panel("Menu", false, false, true).SetActive(true);
    EXPECT_TRUE(AdsCalling::forMenu.Get());
  }
  Panels second;
  // The first World left forMenu true and its scope has ended, so the flag must not carry over
  // into this run.
  EXPECT_FALSE(AdsCalling::forMenu.Get());
  second.Panel("Menu", false, false, true).SetActive(true);
  EXPECT_EQ(second.Take(), (Requests{"banner small top"}));
}

TEST(AdsCallingTest, APositionOutsideTheServicesIsReportedNamingTheFieldAndNothingIsAsked) {
  Panels p;
  std::vector<std::string> faults;
  p.world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  // Position 6 is accepted for the medium banner above; 7 lies just outside the range.
  p.Panel("Pause", true, false, false, 7).SetActive(true);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("mBannerPosition"), std::string::npos) << faults[0];
  EXPECT_EQ(p.Take(), Requests{});
}

}  // namespace
}  // namespace cb
