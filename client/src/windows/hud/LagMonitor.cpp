/*
 * Keeps a process-wide table of measurements and appends it to a report file at intervals while a
 * countdown runs. Callers fill the table through the set, add and timer methods, which do nothing
 * while the switch is off or the index is out of range. Tick runs the two countdowns and writes
 * the reports; Check acts only once the watch has run out, and a bad reading then starts a shorter
 * one. The settings are read when the instance is created, so an edited file counts only after
 * DestroyInstance and a new Instance call.
 */
#include "client/src/windows/hud/LagMonitor.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/windows/chat/ChatTrafficCommon.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"

namespace {
LagMonitor* g_lagMonitor = nullptr;
// The settings file is a few short numbers; more than this is not read.
constexpr size_t kSettingsLimit = 4096;
}  // namespace

LagMonitor::LagMonitor() { std::memset(entries_, 0, sizeof entries_); }

LagMonitor* LagMonitor::Instance() {
  if (!g_lagMonitor) g_lagMonitor = Load();
  return g_lagMonitor;
}

void LagMonitor::DestroyInstance() {
  delete g_lagMonitor;
  g_lagMonitor = nullptr;
}

// One decimal number a line: the frame-rate threshold, the latency threshold
// and the switch. A missing line (or one without a number) keeps its default.
LagMonitor* LagMonitor::Load() {
  LagMonitor* monitor = new LagMonitor();
  FILE* file = plat::fs::OpenFile(kSettingsFile, "rb");
  if (!file) return monitor;
  char text[kSettingsLimit + 1];
  size_t n = std::fread(text, 1, kSettingsLimit, file);
  std::fclose(file);
  text[n] = 0;
  // The null third slot marks the switch, which is a uint8_t and so cannot be written through an
  // int32_t pointer.
  int32_t* fields[3] = {&monitor->fpsThreshold_, &monitor->latencyThreshold_, nullptr};
  char* line = text;
  for (int i = 0; i < 3 && line && *line; ++i) {
    char* next = std::strchr(line, '\n');
    if (next) *next++ = 0;
    int value = 0;
    if (std::sscanf(line, "%d", &value) == 1) {
      if (fields[i]) {
        *fields[i] = value;
      } else {
        monitor->enabled = value != 0 ? 1 : 0;
      }
    }
    line = next;
  }
  return monitor;
}

void LagMonitor::SetText(int index, const char* format, va_list args) {
  char* text = entries_[index].text;
  if (!format) {
    text[0] = 0;
    return;
  }
  char full[1024];
  // The text is built in a larger buffer first and then cut, so CutLength chooses where a long
  // text ends.
  std::vsnprintf(full, sizeof full, format, args);
  size_t n = CutLength(full, kTextSize - 1);
  std::memcpy(text, full, n);
  text[n] = 0;
}

void LagMonitor::SetEntry(int index, int32_t value, const char* format, ...) {
  if (!Usable(index)) return;
  entries_[index].value = value;
  va_list args;
  va_start(args, format);
  SetText(index, format, args);
  va_end(args);
}

void LagMonitor::AddToEntry(int index, int32_t amount, const char* format, ...) {
  if (!Usable(index)) return;
  // Added as unsigned numbers because signed overflow is undefined; a counter past the limit wraps
  // instead.
  entries_[index].value = static_cast<int32_t>(static_cast<uint32_t>(entries_[index].value) + static_cast<uint32_t>(amount));
  va_list args;
  va_start(args, format);
  SetText(index, format, args);
  va_end(args);
}

void LagMonitor::StartTimer(int index) {
  if (!Usable(index)) return;
  entries_[index].start = plat::TimeGetTime();
}

void LagMonitor::StopTimer(int index, const char* format, ...) {
  if (!Usable(index)) return;
  // Unsigned subtraction survives the clock's wrap: a start of 0xFFFFFFF0 and a stop at 0x10 give
  // 32.
  entries_[index].value = static_cast<int32_t>(plat::TimeGetTime() - entries_[index].start);
  va_list args;
  va_start(args, format);
  SetText(index, format, args);
  va_end(args);
}

void LagMonitor::Tick() {
  if (!enabled || watch_ == 0) return;
  --watch_;
  // The test sees the count before the decrement. A fresh monitor thus reports on ticks 51, 102,
  // 153 and 204 of its 250; a watch started by Check reports on ticks 1 and 52 of its 100.
  if (report_-- == 0) {
    report_ = kReportTicks;
    WriteReport();
  }
}

void LagMonitor::Check(int fps, int latency) {
  if (!enabled || watch_ != 0) return;
  if (fps < fpsThreshold_) {
    watch_ = 100;
    report_ = 0;
    AppendLine("卡了吼起：帧率低了&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&\n");
  }
  // Tested separately from the frame rate, so one call can append both lines.
  if (latency > latencyThreshold_) {
    watch_ = 100;
    report_ = 0;
    AppendLine("卡了吼起：延迟高了%%%%%%%%%%%%%%%%%%%%%%\n");
  }
}

void LagMonitor::AppendLine(const char* line) {
  FILE* file = plat::fs::OpenFile(kReportFile, "ab");
  if (!file) return;
  std::fputs(line, file);
  std::fclose(file);
}

void LagMonitor::WriteReport() {
  FILE* file = plat::fs::OpenFile(kReportFile, "ab");
  if (!file) return;
  plat::LocalTime t = plat::LocalNow();
  std::fprintf(file, "| %d-%d-%d %d:%d:%d -------------\n", t.year, t.month, t.day, t.hour, t.minute, t.second);
  // Entries with value 0 are left out, and the values are not reset after a report.
  for (const Entry& e : entries_)
    if (e.value != 0) std::fprintf(file, "| %s: %d\n", e.text, e.value);
  std::fputs("| ----------------------------\n\n", file);
  std::fclose(file);
}
