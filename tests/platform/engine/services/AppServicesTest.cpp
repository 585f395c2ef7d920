/*
 * Checks that the application service records opened addresses, a quit request and the sleep
 * timeout, and reports them through the world's trace. An address is kept exactly as text, and the
 * stored list is bounded to the latest entries.
 */
#include "platform/engine/services/AppServices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/World.h"

namespace cb::test {
namespace {

TEST(AppServicesTest, UrlsQuitAndSleepTimeoutAreRecordedAndTraced) {
  World world;
  std::vector<std::string> traced;
  world.SetTraceSink([&](const TraceEvent& e) {
    // The kind's name is put in front of the text, so one list shows url and app events in their
    // relative order.
    if (e.kind == TraceKind::Url || e.kind == TraceKind::App)
      traced.push_back(std::string(TraceKindName(e.kind)) + " " + e.text);
  });
  auto& app = world.Service<AppServices>();
  EXPECT_EQ(app.SleepTimeout(), AppServices::kSystemSetting);
  app.SetSleepTimeout(AppServices::kNeverSleep);
  app.OpenUrl("https://example.com/privacy");
  app.Quit();
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_EQ(app.SleepTimeout(), AppServices::kNeverSleep);
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://example.com/privacy"});
  EXPECT_EQ(traced,
            (std::vector<std::string>{"app sleep timeout never", "url https://example.com/privacy", "app quit"}));
}

TEST(AppServicesTest, AnAddressIsNeverRunAsACommand) {
  World world;
  const auto marker = std::filesystem::temp_directory_path() / "cellbreak-url-marker";
  // A marker left by an earlier run would make the check below fail, so it is removed first.
  std::filesystem::remove(marker);
  const std::string hostile = "https://x.test/$(touch " + marker.string() + ");touch " + marker.string();
  world.Service<AppServices>().OpenUrl(hostile);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(world.Service<AppServices>().OpenedUrls().back(), hostile) << "recorded as given";
}

TEST(AppServicesTest, AnEndlessSessionKeepsTheLatestAddresses) {
  World world;
  AppServices& app = world.Service<AppServices>();
  for (std::size_t i = 0; i < AppServices::kUrlsKept * 10; ++i) app.OpenUrl("https://example.com/" + std::to_string(i));
  ASSERT_EQ(app.OpenedUrls().size(), AppServices::kUrlsKept);
  // Addresses are numbered from 0, so after ten times the limit the last full batch starts at nine
  // times the limit; with a limit of 4, entries 36 to 39 would remain.
  EXPECT_EQ(app.OpenedUrls().front(), "https://example.com/" + std::to_string(AppServices::kUrlsKept * 9));
  EXPECT_EQ(app.OpenedUrls().back(), "https://example.com/" + std::to_string(AppServices::kUrlsKept * 10 - 1));
}

}  // namespace
}  // namespace cb::test
