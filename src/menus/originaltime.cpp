/*
 * Formats the device time for a 12-hour display and writes it once, so the text does not follow
 * the clock afterwards.
 */
#include "menus/originaltime.h"

#include <fmt/format.h>

#include "platform/engine/services/DeviceClock.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(originaltime)

void originaltime::Describe(ClassBuilder<originaltime>& b) { b.Field("timeobj", &originaltime::timeobj); }

std::string originaltime::FormatClock(const LocalDateTime& at, const std::string& am, const std::string& pm) {
  // Hours 0 and 12 both leave remainder 0 and are shown as 12: 0:05 becomes 12:05 with the am
  // text, 13:07 becomes 01:07 with the pm text.
  const int hour12 = at.hour % 12 == 0 ? 12 : at.hour % 12;
  return fmt::format("{:02}:{:02} {}", hour12, at.minute, at.hour < 12 ? am : pm);
}

void originaltime::OnFirstFrame() {
  const DeviceClock& clock = world().Service<DeviceClock>();
  Req(timeobj).SetText(FormatClock(clock.Now(), clock.am, clock.pm));
}

}  // namespace cb
