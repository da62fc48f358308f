// Hour meters: named countdowns that scripts start; each reports a step
// every few seconds while it runs and a time-up when it ends, through the
// script events "hourmeterstep_event" and "hourmetertimesup_event".
#pragma once
#include <cstdint>

struct PtrArray;

struct HourMeter {
  char* name = nullptr;        // owned copy
  uint32_t endTime = 0;        // ms on the game clock
  int stepSeconds = 0;         // 0: no steps
  uint32_t nextStepTime = 0;   // 0 without steps
};

class HourMeterList {
 public:
  // The one list, made by the start-up loader and freed with the loaded data.
  static HourMeterList* Create();
  static HourMeterList* Instance() { return s_instance; }
  static void Destroy();

  // A meter of the same name (exact, newest first) is replaced in place.
  void Add(const char* name, int seconds, int stepSeconds);
  // Once a frame in game: steps and time-ups, newest meter first.
  void Update();
  void Clear();

  int Count() const;
  const HourMeter* At(int index) const;

 private:
  HourMeterList();
  ~HourMeterList();
  static HourMeterList* s_instance;
  PtrArray* meters_ = nullptr;
};
