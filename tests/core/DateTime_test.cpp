/*
 * Checks time spans, calendar dates and time stamps against worked values. Fields turns an
 * everyday date into the offsets DateTime takes, and the tests read the result back by field
 * number or as formatted text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "client/src/core/DateTime.h"

namespace {

// The parts of a negative span share its sign: -61 seconds gives -1 minute and -1 second. Surplus
// units carry upwards, so 49 hours become 2 days and 1 hour.
TEST(TimeSpan, Normalises) {
  struct Case {
    int s, m, h, d;
    int days, hours, minutes, seconds, total;
  } cases[] = {
      {3725, 0, 0, 0, 0, 1, 2, 5, 3725},
      {0, 0, 49, 0, 2, 1, 0, 0, 176400},
      {59, 59, 23, 0, 0, 23, 59, 59, 86399},
      {-61, 0, 0, 0, 0, 0, -1, -1, -61},
      {0, 0, 0, 3, 3, 0, 0, 0, 259200},
  };
  for (const Case& c : cases) {
    TimeSpan span(c.s, c.m, c.h, c.d);
    EXPECT_EQ(span.Get(3), c.days);
    EXPECT_EQ(span.Get(2), c.hours);
    EXPECT_EQ(span.Get(1), c.minutes);
    EXPECT_EQ(span.Get(0), c.seconds);
    EXPECT_EQ(span.Get(4), 0);
    EXPECT_EQ(span.TotalSeconds(), c.total);
  }
}

// Months count from 0 and years from 1900. Weekday and day of the year are passed as 0 for
// DateTime to work out, and -1 leaves daylight saving undecided.
DateFields Fields(int year, int month, int day, int hour, int minute, int second) {
  return {second, minute, hour, day, month - 1, year - 1900, 0, 0, -1};
}

TEST(DateTime, FieldsAndNormalisation) {
  DateTime jan(Fields(2010, 1, 15, 8, 30, 0));
  EXPECT_EQ(jan.GetField(4), 0);
  EXPECT_EQ(jan.GetField(5), 110);
  EXPECT_EQ(jan.GetField(3), 15);
  EXPECT_EQ(jan.GetField(6), 5);  // a Friday
  EXPECT_EQ(jan.GetField(7), 14);
  EXPECT_EQ(jan.GetField(8), 0);
  EXPECT_STREQ(jan.Format("%Y-%m-%d %H:%M:%S"), "2010-01-15 08:30:00");

  // 32 January rolls over to 1 February, which is month 1 when counting from 0.
  DateTime feb(Fields(2010, 1, 32, 0, 0, 0));
  EXPECT_EQ(feb.GetField(4), 1);
  EXPECT_EQ(feb.GetField(3), 1);

  DateTime copy;
  jan.CopyTo(copy);
  EXPECT_EQ(copy.GetField(3), 15);
}

TEST(DateTime, TomorrowAtMidnightCrossesTheYear) {
  DateTime d(Fields(2010, 12, 31, 17, 45, 12));
  EXPECT_TRUE(d.AddDaysAtHour(1, 0));
  EXPECT_STREQ(d.Format("%Y-%m-%d %H:%M:%S"), "2011-01-01 00:00:00");
  EXPECT_EQ(DateTime(d.Time()).GetField(5), 111);
}

TEST(DateTime, AddingASpanAndFormatOverflow) {
  DateTime d(Fields(2012, 2, 28, 23, 0, 0));
  DateTime later = d + TimeSpan(0, 0, 2, 0);
  EXPECT_STREQ(later.Format("%Y-%m-%d %H"), "2012-02-29 01");
  // 1100 characters are more than Format can hold, and the result is empty rather than cut.
  std::string huge(1100, 'x');
  EXPECT_STREQ(later.Format(huge.c_str()), "");
}

TEST(TimeStamp, NowIsNow) {
  TimeStamp t;
  t.Now();
  EXPECT_LE(std::abs(t.GetSeconds() - static_cast<int32_t>(std::time(nullptr))), 2);
  EXPECT_LT(t.milliseconds, 1000);
}

}  // namespace
