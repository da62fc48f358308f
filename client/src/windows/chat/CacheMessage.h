// The rotating level notices: "SystemMsg.ini" holds one section per band of
// five levels (section k serves levels 5k .. 5k + 4), named by its interval
// in seconds; the notices of the hero's band are added to the chat's system
// pane in turn, one per interval, as lines of channel 8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct IniFile;

class SystemNoticeLoop {
 public:
  static SystemNoticeLoop* Create(const char* file, int level);
  static void Free(SystemNoticeLoop* loop);
  // The hero's new level: a new band's section at levels 1, 6, 11, ...
  void OnLevel(int level);
  void Update();
  // The character's level changes reach the chat's loop.
  static void SetLevel(int level);

  const std::vector<std::string>& notices() const { return notices_; }
  int32_t interval() const { return interval_; }
  int32_t band() const { return band_; }

 private:
  void Select(int level);
  std::vector<std::string> notices_;
  IniFile* file_ = nullptr;
  int32_t interval_ = 0;
  uint32_t nextTime_ = 0;
  int32_t cursor_ = 0;
  int32_t band_ = 0;
};
