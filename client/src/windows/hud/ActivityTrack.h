// The activity schedule of "data\ActTrack.ini": one section per activity
// (its id is the section name) with an icon, a name, the NPC that runs it,
// the weekdays it takes place on ("Week", digits 0 Sunday .. 6 Saturday),
// a level range, a description and "timecnt" time spans of the day
// ("StartTime1"/"EndTime1" .. as "hour:minute", both ends inclusive).
// One table for the whole process; the exit window and the quest-tracking
// panel read it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

struct ActivityTimeSpan {
  int32_t startHour = 0, startMinute = 0, endHour = 23, endMinute = 59;

  int32_t StartMinute() const { return startHour * 60 + startMinute; }
  bool Contains(int minuteOfDay) const { return StartMinute() <= minuteOfDay && minuteOfDay <= endHour * 60 + endMinute; }
  bool ContainsTime(int hour, int minute) const { return Contains(hour * 60 + minute); }
};

struct TrackedActivity {
  int32_t id = 0;
  int32_t icon = 0;
  std::vector<ActivityTimeSpan> spans;
  char name[20] = {};
  char npc[20] = {};
  char week[10] = {};
  int32_t startLevel = 0;
  int32_t endLevel = 0;
  char description[250] = {};
};

class ActivityTrack {
 public:
  static ActivityTrack& Instance();

  // Reads the table again; a missing file leaves it empty.
  void Load(const char* path);
  const TrackedActivity* FindById(int32_t id) const;
  // Appends the activities whose week text holds the weekday's digit
  // (0 Sunday .. 6 Saturday), in table order; the count of out.
  int FilterByWeekday(int weekday, std::vector<const TrackedActivity*>* out) const;
  // The span of the activity holding hour:minute (hour -1: the local clock
  // now) that began last; elapsed (optional) gets the minutes since it began,
  // 0 without one. Null when the activity is not running then.
  static const ActivityTimeSpan* FindCurrentSpan(const TrackedActivity* activity, int hour, int minute,
                                                 int* elapsed);

  size_t Count() const { return activities_.size(); }
  const TrackedActivity* At(size_t i) const { return i < activities_.size() ? activities_[i].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<TrackedActivity>> activities_;
};
