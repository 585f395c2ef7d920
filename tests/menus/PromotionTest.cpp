// The promotion icons, the cross-promotion links and the clock.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "menus/crosspromotionscript.h"
#include "menus/icon.h"
#include "menus/originaltime.h"
#include "platform/engine/services/AppServices.h"
#include "platform/engine/services/DeviceClock.h"
#include "platform/engine/ui/Text.h"
#include "platform/runtime/World.h"

namespace cb {
namespace {

// Seconds per step; 40 steps make the two seconds for which an icon stays up.
constexpr double kTick = 0.05;

// The shown icons are read as a string of digits, one per icon, with 1 for active. Icon 5 starts
// active and icon 4 inactive, and both lie outside the rotation, so the last two digits must stay
// "01" while the 1 among the first four moves along and wraps from "000101" to "100001".
TEST(IconTest, ShowsTheFirstFourIconsInTurnTwoSecondsEachAndLeavesTheRestAlone) {
  World world;
  GameObject& holder = world.CreateObject("Icons");
  auto& rotation = holder.AddComponent<icon>();
  std::vector<GameObject*> icons;
  for (int i = 0; i < 6; ++i) {
    icons.push_back(&world.CreateObject("Icon " + std::to_string(i), &holder, i == 5));
    rotation.icons.emplace_back(icons.back());
  }
  // Frozen before the first step, so that the step itself has to set the scale back to 1; the
  // waits that follow depend on running time.
  world.SetTimeScale(0.0f);
  auto shown = [&] {
    std::string out;
    for (GameObject* o : icons) out += o->ActiveSelf() ? '1' : '0';
    return out;
  };
  world.Step(kTick);
  EXPECT_EQ(world.TimeScale(), 1.0f) << "the rotation resumes a paused game";
  EXPECT_EQ(shown(), "100001");
  const char* expected[] = {"010001", "001001", "000101", "100001", "010001"};
  for (const char* step : expected) {
    for (int i = 0; i < 40; ++i) world.Step(kTick);
    EXPECT_EQ(shown(), step) << "at " << world.Time().time << " s";
  }
}

TEST(IconTest, FewerThanFourIconsAreReportedNamingTheField) {
  World world;
  GameObject& holder = world.CreateObject("Icons");
  auto& rotation = holder.AddComponent<icon>();
  for (int i = 0; i < 3; ++i) rotation.icons.emplace_back(&world.CreateObject("Icon", &holder, false));
  std::vector<std::string> faults;
  // Attached before the first step, so that a fault raised when the rotation starts is caught.
  world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  // Five seconds would span two changes of icon, so a single fault shows that the rotation does
  // not fail again at each turn.
  for (int i = 0; i < 100; ++i) world.Step(kTick);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("icons"), std::string::npos) << faults[0];
  EXPECT_FALSE(rotation.icons[0]->ActiveSelf()) << "nothing is shown";
}

TEST(PromotionLinksTest, EveryButtonOpensAStorePageOfItsOwn) {
  World world;
  GameObject& o = world.CreateObject("Promotion");
  auto& cross = o.AddComponent<crosspromotionscript>();
  auto& icons = o.AddComponent<icon>();
  for (void (crosspromotionscript::*button)() :
       {&crosspromotionscript::Button, &crosspromotionscript::Button1, &crosspromotionscript::Button3,
        &crosspromotionscript::Button4, &crosspromotionscript::Button6, &crosspromotionscript::Button7,
        &crosspromotionscript::Button8})
    (cross.*button)();
  // A copy, because the service's list grows when the icon links are opened below, and the counts
  // of 7 here and 11 later refer to different moments.
  const std::vector<std::string> pages = world.Service<AppServices>().OpenedUrls();
  ASSERT_EQ(pages.size(), 7u);
  // A set drops duplicates, so it keeps seven elements only if no two buttons open the same page.
  EXPECT_EQ(std::set<std::string>(pages.begin(), pages.end()).size(), 7u);
  for (void (icon::*link)() : {&icon::Link1, &icon::Link2, &icon::Link3, &icon::Link4}) (icons.*link)();
  const auto& all = world.Service<AppServices>().OpenedUrls();
  ASSERT_EQ(all.size(), 11u);
  // The first seven addresses came from the buttons, so the icon links sit at positions 7 to 10.
  // rfind with start 0 tests for a prefix.
  for (std::size_t i = 7; i < 11; ++i) EXPECT_EQ(all[i].rfind("https://", 0), 0u) << all[i];
  EXPECT_EQ(std::set<std::string>(all.begin() + 7, all.end()).size(), 4u);
}

// Hour 0 and hour 12 both read 12 and differ only in the designator, while 15 becomes 03 with a
// leading zero. The designators are arguments, so the last check passes other words and expects
// them unchanged.
TEST(OriginalTimeTest, TheClockReadsTwelveHourTimeWithItsDesignator) {
  struct Case {
    int hour, minute;
    const char* shown;
  };
  for (const Case& c : {Case{15, 7, "03:07 PM"}, Case{0, 0, "12:00 AM"}, Case{12, 0, "12:00 PM"},
                        Case{0, 59, "12:59 AM"}, Case{11, 59, "11:59 AM"}, Case{23, 5, "11:05 PM"}})
    EXPECT_EQ(originaltime::FormatClock({2026, 12, 23, c.hour, c.minute, 0}, "AM", "PM"), c.shown);
  EXPECT_EQ(originaltime::FormatClock({2026, 12, 23, 15, 7, 0}, "vorm.", "nachm."), "03:07 nachm.");
}

TEST(OriginalTimeTest, WritesTheDevicesTimeOnceAtTheFirstFrame) {
  World world;
  // The clock and the label are both set before the first step, because that is when the text is
  // written.
  world.Service<DeviceClock>().SetFixed({2026, 12, 23, 15, 7, 0});
  GameObject& label = world.CreateObject("Clock");
  auto& text = label.AddComponent<Text>();
  label.AddComponent<originaltime>().timeobj = &text;
  world.Step(0.1);
  EXPECT_EQ(text.text, "03:07 PM");
  // 1200 steps of 0.1 s make 120 s, enough for a label that followed running time to move on by
  // two minutes.
  for (int i = 0; i < 1200; ++i) world.Step(0.1);  // two minutes on
  EXPECT_EQ(text.text, "03:07 PM") << "written once";
}

}  // namespace
}  // namespace cb
