// Dates and times in the computer's local time: the current time with
// milliseconds, durations split into days to seconds, and broken-down dates.
#pragma once
#include <cstdint>

// The current time as one unit.
struct TimeStamp {
  int32_t seconds;        // since 1970-01-01 00:00 UTC
  uint16_t milliseconds;
  int16_t timezone;       // minutes west of UTC
  int16_t dstflag;

  void Now();
  int32_t GetSeconds() const { return seconds; }
};

// A duration, normalised (seconds and minutes 0..59, hours 0..23 for
// non-negative spans; division toward zero keeps negative parts negative).
class TimeSpan {
 public:
  TimeSpan(int32_t seconds, int32_t minutes, int32_t hours, int32_t days);
  // 0 seconds, 1 minutes, 2 hours, 3 days; any other part 0.
  int32_t Get(int part) const;
  int32_t TotalSeconds() const { return total_; }

 private:
  int32_t days_, hours_, minutes_, seconds_, total_;
};

// The nine fields of a broken-down time, in the C runtime's order.
struct DateFields {
  int second, minute, hour;
  int day;      // 1..31
  int month;    // 0..11
  int year;     // since 1900
  int weekday;  // 0 Sunday
  int yearDay;  // 0..365
  int isDst;
};

int64_t GetTimeNow();
void GetLocalTimeNow(DateFields* out);

class DateTime {
 public:
  DateTime();
  explicit DateTime(int64_t time) { SetTime(time); }
  explicit DateTime(const DateFields& fields) { SetFields(fields); }

  // The local fields of a time value.
  void SetTime(int64_t time);
  // Stores the fields normalised (weekday and day of the year set) and their time value.
  void SetFields(const DateFields& fields);
  // The text buffer filled by strftime; empty when the text does not fit.
  const char* Format(const char* format);
  // Copies the nine fields (not the time value or the text).
  void CopyTo(DateTime& other) const { other.fields_ = fields_; }
  // 0 second .. 7 day of the year; any other index 0.
  int GetField(int index) const;
  // Moves by whole days, then sets the hour (minute and second 0).
  bool AddDaysAtHour(int days, int hour);
  int64_t Time() const { return time_; }
  const DateFields& Fields() const { return fields_; }

  DateTime operator+(const TimeSpan& span) const { return DateTime(time_ + span.TotalSeconds()); }

 private:
  DateFields fields_{};
  int64_t time_ = 0;
  char text_[1024] = {};
};
