/*
 * Checks the clock's strict text form for dates and times, and a fixed clock that moves on as its
 * world is stepped.
 */
#include "platform/engine/services/DeviceClock.h"

#include <gtest/gtest.h>

#include "platform/runtime/World.h"

namespace cb {
namespace {

TEST(DeviceClockTest, ReadsDatesAndTimesOfTheOptionsFormOnly) {
  EXPECT_EQ(DeviceClock::Parse("2026-12-23T15:07"), (LocalDateTime{2026, 12, 23, 15, 7, 0}));
  // Seconds are optional, and 29 February is accepted in the leap year 2024 but refused below for
  // 2025.
  EXPECT_EQ(DeviceClock::Parse("2024-02-29T00:00:59"), (LocalDateTime{2024, 2, 29, 0, 0, 59}));
  for (const char* bad :
       {"", "2026-12-23", "2026-12-23 15:07", "2026-13-01T10:00", "2025-02-29T10:00", "2026-12-23T24:00",
        "2026-12-23T15:60", "2026-12-23T15:07:", "2026-1-23T15:07", "2026-12-23T15:07Z", "+026-12-23T15:07"})
    EXPECT_FALSE(DeviceClock::Parse(bad)) << bad;
}

TEST(DeviceClockTest, AFixedClockAdvancesWithTheWorldsRealTimeAcrossMidnightAndTheYear) {
  World world;
  DeviceClock& clock = world.Service<DeviceClock>();
  EXPECT_FALSE(clock.Real());
  EXPECT_EQ(clock.Now(), DeviceClock::kDefaultFixed);
  clock.SetFixed({2026, 12, 31, 23, 59, 30});
  world.SetTimeScale(0.0f);  // the wall clock runs in real time
  // From 23:59:30, 30 steps of one second reach midnight and 15 more give 00:00:15 on 1 January,
  // although scaled time stands still.
  for (int i = 0; i < 45; ++i) world.Step(1.0);
  EXPECT_EQ(clock.Now(), (LocalDateTime{2027, 1, 1, 0, 0, 15}));
  EXPECT_EQ(DeviceClock::Format(clock.Now()), "2027-01-01T00:00:15");
  EXPECT_EQ(clock.am, "AM");
  EXPECT_EQ(clock.pm, "PM");
}

}  // namespace
}  // namespace cb
