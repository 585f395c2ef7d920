/*
 * Drives the advert service through a world and checks that each request lands in both the
 * service's own list and the world's trace, in call order. The list is bounded, so a long run
 * drops the oldest entries. A service marked absent yields null from Instance and records nothing.
 */
#include "platform/engine/services/AdService.h"

#include <gtest/gtest.h>

#include "platform/runtime/World.h"

namespace cb::test {
namespace {

TEST(AdServiceTest, RequestsAreRecordedAndTracedInOrder) {
  World world;
  std::vector<std::string> traced;
  world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Advert) traced.push_back(e.text);
  });
  AdService* ads = AdService::Instance(world);
  ASSERT_NE(ads, nullptr);
  ads->ShowBanner("medium", AdService::PositionName(6));
  ads->ShowInterstitial();
  ads->ShowBanner("small", AdService::PositionName(1));
  ads->HideMediumBanner();
  const std::vector<std::string> expected{"banner medium centre", "interstitial", "banner small bottom",
                                          "hide medium banner"};
  EXPECT_EQ(ads->Requests(), expected);
  EXPECT_EQ(traced, expected);
}

TEST(AdServiceTest, AnEndlessRunKeepsTheLatestRequests) {
  World world;
  AdService& ads = world.Service<AdService>();
  // Ten times the limit, plus the banner call below, forces old entries out; the differing last
  // text shows that the newest one is kept.
  for (std::size_t i = 0; i < AdService::kRequestsKept * 10; ++i) ads.ShowInterstitial();
  ads.HideMediumBanner();
  ASSERT_EQ(ads.Requests().size(), AdService::kRequestsKept);
  EXPECT_EQ(ads.Requests().front(), "interstitial");
  EXPECT_EQ(ads.Requests().back(), "hide medium banner");
}

TEST(AdServiceTest, AnAbsentServiceIsNotFoundAndRecordsNothing) {
  World world;
  // The flag persists because later Service calls return this same object.
  world.Service<AdService>().present = false;
  EXPECT_EQ(AdService::Instance(world), nullptr);
  world.Service<AdService>().ShowInterstitial();
  EXPECT_TRUE(world.Service<AdService>().Requests().empty());
  EXPECT_EQ(AdService::PositionName(7), "?");
  EXPECT_EQ(AdService::PositionName(-1), "?");
}

}  // namespace
}  // namespace cb::test
