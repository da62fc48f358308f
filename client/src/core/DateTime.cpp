/*
 * Converts between time values, the C runtime's std::tm and the plain DateFields struct. A time
 * value becomes fields through localtime_r, and fields become a time value through mktime, which
 * also normalises them. SetTime and SetFields each renew both forms held by a DateTime.
 */
#include "client/src/core/DateTime.h"

#include <ctime>

#include "platform/sys/clock.h"

namespace {

DateFields FromTm(const std::tm& t) {
  return {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
}

std::tm ToTm(const DateFields& f) {
  std::tm t{};
  t.tm_sec = f.second;
  t.tm_min = f.minute;
  t.tm_hour = f.hour;
  t.tm_mday = f.day;
  t.tm_mon = f.month;
  t.tm_year = f.year;
  t.tm_wday = f.weekday;
  t.tm_yday = f.yearDay;
  t.tm_isdst = f.isDst;
  return t;
}

DateFields LocalFields(int64_t time) {
  std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  localtime_r(&t, &local);
  return FromTm(local);
}

}  // namespace

void TimeStamp::Now() {
  int64_t wallSeconds = 0;
  int32_t wallMicroseconds = 0;
  plat::WallTime(&wallSeconds, &wallMicroseconds);
  std::time_t t = static_cast<std::time_t>(wallSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  seconds = static_cast<int32_t>(wallSeconds);
  milliseconds = static_cast<uint16_t>(wallMicroseconds / 1000);
  // tm_gmtoff counts seconds east of UTC, so the sign is turned: UTC+8 gives 28800 and is stored
  // as -480.
  timezone = static_cast<int16_t>(-local.tm_gmtoff / 60);
  dstflag = static_cast<int16_t>(local.tm_isdst);
}

TimeSpan::TimeSpan(int32_t seconds, int32_t minutes, int32_t hours, int32_t days) {
  // Each unit carries into the next before it is reduced: 3661 seconds become 61 minutes and 1
  // second, then 1 hour and 1 minute.
  minutes += seconds / 60;
  seconds %= 60;
  hours += minutes / 60;
  minutes %= 60;
  days += hours / 24;
  hours %= 24;
  days_ = days;
  hours_ = hours;
  minutes_ = minutes;
  seconds_ = seconds;
  total_ = days * 86400 + hours * 3600 + minutes * 60 + seconds;
}

int32_t TimeSpan::Get(int part) const {
  switch (part) {
    case 0:
      return seconds_;
    case 1:
      return minutes_;
    case 2:
      return hours_;
    case 3:
      return days_;
    default:
      return 0;
  }
}

int64_t GetTimeNow() { return static_cast<int64_t>(std::time(nullptr)); }

void GetLocalTimeNow(DateFields* out) {
  if (out) *out = LocalFields(GetTimeNow());
}

DateTime::DateTime() { SetTime(GetTimeNow()); }

void DateTime::SetTime(int64_t time) {
  time_ = time;
  fields_ = LocalFields(time);
}

void DateTime::SetFields(const DateFields& fields) {
  std::tm t = ToTm(fields);
  // mktime rewrites t as well, so a day of 32 rolls into the next month and the fields are read
  // back afterwards.
  time_ = static_cast<int64_t>(std::mktime(&t));
  fields_ = FromTm(t);
}

const char* DateTime::Format(const char* format) {
  std::tm t = ToTm(fields_);
  // strftime leaves the buffer's contents unspecified when it returns 0, hence the explicit empty
  // text.
  if (!format || std::strftime(text_, sizeof text_, format, &t) == 0) text_[0] = '\0';
  return text_;
}

int DateTime::GetField(int index) const {
  switch (index) {
    case 0:
      return fields_.second;
    case 1:
      return fields_.minute;
    case 2:
      return fields_.hour;
    case 3:
      return fields_.day;
    case 4:
      return fields_.month;
    case 5:
      return fields_.year;
    case 6:
      return fields_.weekday;
    case 7:
      return fields_.yearDay;
    default:
      return 0;
  }
}

bool DateTime::AddDaysAtHour(int days, int hour) {
  DateFields f = LocalFields(time_ + static_cast<int64_t>(days) * 86400);
  f.hour = hour;
  f.minute = 0;
  f.second = 0;
  // -1 lets mktime work out whether daylight saving applies at the new hour.
  f.isDst = -1;
  SetFields(f);
  return true;
}
