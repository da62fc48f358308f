/*
 * Loads the activity schedule from an ini file into one shared table and answers which activities
 * fall on a weekday and which time span is running. Load must run before the queries find
 * anything, and it destroys the old entries, so pointers from earlier queries must not be kept
 * across it.
 */
#include "client/src/windows/hud/ActivityTrack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/helpers.h"
#include "platform/sys/clock.h"

namespace {
// The most spans one activity keeps: a day holds no more minutes.
constexpr int kMaxSpans = 24 * 60;

// A value that doesn't parse falls back to the start or end of the day. Both fields are set again
// because sscanf may have stored the hour before failing.
ActivityTimeSpan ReadSpan(IniFile* ini, int k) {
  char key[24];
  ActivityTimeSpan s;
  std::snprintf(key, sizeof key, "StartTime%d", k);
  if (std::sscanf(IniFile::GetValue(ini, key, "00:00"), "%d:%d", &s.startHour, &s.startMinute) != 2)
    s.startHour = s.startMinute = 0;
  std::snprintf(key, sizeof key, "EndTime%d", k);
  if (std::sscanf(IniFile::GetValue(ini, key, "23:59"), "%d:%d", &s.endHour, &s.endMinute) != 2)
    s.endHour = 23, s.endMinute = 59;
  return s;
}
}  // namespace

ActivityTrack& ActivityTrack::Instance() {
  static ActivityTrack track;
  return track;
}

void ActivityTrack::Load(const char* path) {
  activities_.clear();
  IniFile* ini = IniFile::Open(path);
  if (!ini) return;
  // Sections are read by index until one can't be selected.
  for (int i = 0; IniFile::SelectSection(ini, i); ++i) {
    auto a = std::make_unique<TrackedActivity>();
    a->id = std::atoi(ini->sectionName ? ini->sectionName : "");
    a->icon = std::atoi(IniFile::GetValue(ini, "ico", "0"));
    int n = std::atoi(IniFile::GetValue(ini, "timecnt", "1"));
    // A count of zero or less leaves the activity without spans, so it is listed but not found
    // running.
    if (n > kMaxSpans) n = kMaxSpans;
    for (int k = 1; k <= n; ++k) a->spans.push_back(ReadSpan(ini, k));
    a->startLevel = std::atoi(IniFile::GetValue(ini, "StartLv", "0"));
    a->endLevel = std::atoi(IniFile::GetValue(ini, "EndLv", "0"));
    SafeCopyString(a->week, IniFile::GetValue(ini, "Week", "1234560"), sizeof a->week);
    SafeCopyString(a->npc, IniFile::GetValue(ini, "NPC", ""), sizeof a->npc);
    SafeCopyString(a->name, IniFile::GetValue(ini, "Name", ""), sizeof a->name);
    SafeCopyString(a->description, IniFile::GetValue(ini, "desc", ""), sizeof a->description);
    activities_.push_back(std::move(a));
  }
  IniFile::Close(ini);
}

const TrackedActivity* ActivityTrack::FindById(int32_t id) const {
  for (const auto& a : activities_)
    if (a->id == id) return a.get();
  return nullptr;
}

int ActivityTrack::FilterByWeekday(int weekday, std::vector<const TrackedActivity*>* out) const {
  char digit[16];
  std::snprintf(digit, sizeof digit, "%d", weekday);
  for (const auto& a : activities_)
    if (std::strstr(a->week, digit)) out->push_back(a.get());
  return static_cast<int>(out->size());
}

// With spans 08:00-12:00 and 10:00-11:00, at 10:30 the elapsed times are 150 and 30 minutes, and
// the second wins. On a tie the earlier entry stays. A span that ends before it starts contains no
// time.
const ActivityTimeSpan* ActivityTrack::FindCurrentSpan(const TrackedActivity* activity, int hour, int minute,
                                                       int* elapsed) {
  if (hour == -1) {
    plat::LocalTime now = plat::LocalNow();
    hour = now.hour, minute = now.minute;
  }
  const int t = hour * 60 + minute;
  const ActivityTimeSpan* best = nullptr;
  int bestElapsed = 0;
  if (activity)
    for (const ActivityTimeSpan& s : activity->spans) {
      if (!s.Contains(t)) continue;
      const int e = t - s.StartMinute();
      if (!best || e < bestElapsed) best = &s, bestElapsed = e;
    }
  if (elapsed) *elapsed = best ? bestElapsed : 0;
  return best;
}
