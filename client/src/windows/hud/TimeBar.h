// The casting bar (form "timebar"): fills from left to right while a skill,
// an item with a cast time or another timed action runs. The HUD starts,
// cancels and finishes it; it never ends by itself.
#pragma once
#include <cstdint>

struct Form;
struct Component;

class TimeBar {
 public:
  static TimeBar* Create(const char* formName, const char* barName, const char* bar1Name, const char* captionName);
  static void Destroy(TimeBar* bar);
  void Start(const char* caption, int32_t durationMs, int32_t id, int32_t kind);
  void Stop();
  void Finish();
  // How far the fill has come, 0..1 (1 at once for a duration of 0).
  double Progress() const;
  static void DrawFill(Component* c, int formX, int formY, int alpha, void* user);

  Form* form = nullptr;
  Component* bar = nullptr;
  Component* name = nullptr;
  Component* bar1 = nullptr;
  int32_t duration = 0;
  uint32_t start = 0;  // 0 when idle
  int32_t id = 0;
  int32_t kind = 0;
};
