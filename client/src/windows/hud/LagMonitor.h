// A diagnostic record of up to 100 named measurements (timings and
// counters). While switched on it appends reports to
// "LagMonitor_ReadMe.txt" for a while after it starts and after the frame
// rate drops or the latency rises past a threshold. Thresholds and switch
// come from "LagMonitor.ini"; the chat's debug words switch it as well.
#pragma once
#include <cstdarg>
#include <cstdint>

class LagMonitor {
 public:
  static constexpr int kEntries = 100;
  static constexpr int kTextSize = 256;  // 255 characters and the terminator
  static constexpr uint32_t kWatchTicks = 250;
  static constexpr uint32_t kReportTicks = 50;
  static constexpr const char* kSettingsFile = "LagMonitor.ini";
  static constexpr const char* kReportFile = "LagMonitor_ReadMe.txt";

  struct Entry {
    int32_t value;
    uint32_t start;
    char text[kTextSize];
  };

  // The one monitor, loaded from "LagMonitor.ini" on first use.
  static LagMonitor* Instance();
  static void DestroyInstance();
  static LagMonitor* Load();

  // Entries outside 0..99 are left alone; texts are cut to 255 characters.
  void SetEntry(int index, int32_t value, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void AddToEntry(int index, int32_t amount, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void StartTimer(int index);
  void StopTimer(int index, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Once a frame: counts the watch down and writes the due reports.
  void Tick();
  // After a frame: a low frame rate or a high latency starts a new watch.
  void Check(int fps, int latency);

  const Entry& entry(int index) const { return entries_[index]; }
  uint32_t watchCountdown() const { return watch_; }
  uint32_t reportCountdown() const { return report_; }
  int32_t fpsThreshold() const { return fpsThreshold_; }
  int32_t latencyThreshold() const { return latencyThreshold_; }

  // The switch, set and cleared directly by the chat's debug words.
  uint8_t enabled = 0;

 private:
  LagMonitor();
  bool Usable(int index) const { return enabled && index >= 0 && index < kEntries; }
  void SetText(int index, const char* format, va_list args);
  void WriteReport();
  void AppendLine(const char* line);

  Entry entries_[kEntries];
  uint32_t watch_ = kWatchTicks;
  uint32_t report_ = kReportTicks;
  int32_t fpsThreshold_ = 20;
  int32_t latencyThreshold_ = 3000;
};
