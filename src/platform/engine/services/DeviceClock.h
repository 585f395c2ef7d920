#pragma once
// The device's wall clock and the AM/PM designators of its language settings.
// A world's clock is fixed by default, so that a run shows the same time every
// time: it reads the fixed moment advanced by the world's real (unscaled)
// seconds. An interactive program switches it to the real local time.
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/WorldService.h"

namespace cb {

struct LocalDateTime {
  int year = 2026, month = 1, day = 1;
  int hour = 10, minute = 0, second = 0;
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class DeviceClock : public WorldService {
 public:
  using WorldService::WorldService;

  // The moment a world shows unless told otherwise.
  static constexpr LocalDateTime kDefaultFixed{2026, 1, 1, 10, 0, 0};

  void SetFixed(const LocalDateTime& at);
  void SetReal() { real_ = true; }
  bool Real() const { return real_; }
  LocalDateTime Now() const;

  // "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS", a valid date and time; else empty.
  static std::optional<LocalDateTime> Parse(std::string_view text);
  static std::string Format(const LocalDateTime& at);  // "2026-12-23T15:07:00"

  // The designators; "AM" and "PM" unless set.
  std::string am = "AM";
  std::string pm = "PM";
  // Takes the designators of the user's locale (LC_TIME), keeping "AM" and "PM"
  // where it gives none.
  void UseLocaleDesignators();

 private:
  bool real_ = false;
  LocalDateTime fixed_ = kDefaultFixed;
};

}  // namespace cb
