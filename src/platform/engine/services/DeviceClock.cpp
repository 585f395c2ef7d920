/*
 * Tells the time from the system's local clock or from a fixed moment advanced by the world's
 * unscaled time, and converts dates to and from text. The fixed path turns the date into seconds
 * since 1970, adds the elapsed seconds and converts back, so minutes, days, months and leap years
 * carry over correctly. Parse checks both form and calendar before it returns a value.
 */
#include "platform/engine/services/DeviceClock.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/runtime/World.h"

namespace cb {

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table unchecked.
int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls last. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097
  // + 135080 - 719468 = 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

LocalDateTime CivilFromSeconds(long long seconds) {
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  // Division truncates toward zero, so times before 1970 borrow a day: -1 second becomes day -1
  // with 86399 left, 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  // Takes the leap days out of the day count before dividing by 365, giving a year of 0 to 399
  // within the 400-year era.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  LocalDateTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March as 0, so 10 and 11 are January and February, which the next line
  // moves into the following year.
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  // Checked by hand because from_chars would accept a minus sign or stop early at a non-digit.
  for (std::size_t i = at; i < at + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + at, text.data() + at + count, out);
  return true;
}

}  // namespace

void DeviceClock::SetFixed(const LocalDateTime& at) {
  real_ = false;
  fixed_ = at;
}

LocalDateTime DeviceClock::Now() const {
  if (real_) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // The reentrant call fills a local buffer instead of shared static storage.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }
  const long long start = DaysFromCivil(fixed_.year, fixed_.month, fixed_.day) * 86400 +
                          static_cast<long long>(fixed_.hour) * 3600 + static_cast<long long>(fixed_.minute) * 60 +
                          fixed_.second;
  // Whole seconds only: 90.7 seconds after a fixed 10:00:00 reads 10:01:30.
  return CivilFromSeconds(start + static_cast<long long>(std::floor(world_.Time().unscaledTime)));
}

std::optional<LocalDateTime> DeviceClock::Parse(std::string_view text) {
  LocalDateTime t;
  // Fixing the length first keeps the direct index reads below in bounds.
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  if (!Digits(text, 0, 4, t.year) || text[4] != '-' || !Digits(text, 5, 2, t.month) || text[7] != '-' ||
      !Digits(text, 8, 2, t.day) || text[10] != 'T' || !Digits(text, 11, 2, t.hour) || text[13] != ':' ||
      !Digits(text, 14, 2, t.minute))
    return std::nullopt;
  t.second = 0;
  if (text.size() == 19 && (text[16] != ':' || !Digits(text, 17, 2, t.second))) return std::nullopt;
  // The month is tested before DaysIn uses it. 2025-02-29 fails here, while 2024-02-29 passes.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month) || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    return std::nullopt;
  return t;
}

std::string DeviceClock::Format(const LocalDateTime& t) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

void DeviceClock::UseLocaleDesignators() {
  std::locale user;
  try {
    user = std::locale("");
  } catch (const std::runtime_error&) {
    return;  // an unknown locale in the environment: keep the defaults
  }
  auto designator = [&](int hour) {
    std::tm t{};
    t.tm_hour = hour;
    std::ostringstream out;
    out.imbue(user);
    out << std::put_time(&t, "%p");
    return out.str();
  };
  // One hour on each side of noon yields the two designators; both are kept or neither, so
  // languages do not mix.
  const std::string localAm = designator(9), localPm = designator(21);
  if (!localAm.empty() && !localPm.empty()) {
    am = localAm;
    pm = localPm;
  }
}

}  // namespace cb
