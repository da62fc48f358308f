// The in-game frame profiler: named, nested sections measured per frame and
// a text report of each section's share of the frame time with smoothed
// average, minimum and maximum. Shown and hidden by the chat command
// "$profile"; the in-game stage drives it only while shown.
#pragma once
#include <cstdint>
#include <string>

class Profiler {
 public:
  static constexpr int kSlots = 1024;
  static constexpr int kReportSize = 4096;
  using MicrosecondSource = uint64_t (*)();

  // A null source reads the system's monotonic clock.
  explicit Profiler(MicrosecondSource source = nullptr);
  static Profiler& Instance();

  bool IsEnabled() const { return shown_; }
  void SetShown(bool shown) { shown_ = shown; }

  void StartFrame();
  // Sections nest and must pair; both do nothing outside a frame.
  void Begin(const char* name);
  void End();
  // Builds the report (only inside a frame) and ends the frame.
  void EndFrame();
  const char* GetReport() const { return report_; }

 private:
  struct Section {
    bool used = false;
    int calls = 0;
    int open = 0;
    std::string name;  // empty: the slot was never taken
    uint64_t start = 0;
    uint64_t total = 0;
    uint64_t nested = 0;
    int parent = -1;
  };
  struct History {
    bool used = false;
    std::string name;
    int64_t average = 0, minimum = 0, maximum = 0;
  };

  uint64_t Now() const { return source_(); }
  // The history's (average, minimum, maximum) after adding a share; false
  // when every slot holds another name.
  bool UpdateHistory(const std::string& name, int64_t share, int64_t out[3]);

  MicrosecondSource source_;
  Section sections_[kSlots];
  History history_[kSlots];
  int stack_[kSlots];
  int depth_ = 0;
  uint64_t frameStart_ = 0;
  uint64_t previousFrame_ = 0;
  bool collecting_ = false;
  bool shown_ = false;
  char report_[kReportSize] = {};
};

// A section of the shared profiler for the scope's lifetime; costs one test
// while the profiler is hidden.
class ProfileScope {
 public:
  explicit ProfileScope(const char* name) : on_(Profiler::Instance().IsEnabled()) {
    if (on_) Profiler::Instance().Begin(name);
  }
  ~ProfileScope() {
    if (on_) Profiler::Instance().End();
  }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  bool on_;
};
