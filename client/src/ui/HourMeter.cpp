/*
 * Keeps named countdowns on a millisecond clock and tells the current script when one reaches a
 * step or its end. Update tests the whole list against one clock reading; without a current
 * script, ended meters are still removed, silently. Create must run before Instance is used,
 * because Instance does not make the list.
 */
#include "client/src/ui/HourMeter.h"

#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/ui/CScript.h"
#include "platform/sys/clock.h"

HourMeterList* HourMeterList::s_instance = nullptr;

namespace {

HourMeter* NewMeter(const char* name, int seconds, int stepSeconds) {
  uint32_t now = plat::TimeGetTime();
  auto* meter = new HourMeter();
  meter->name = MemStrDup(name);
  meter->endTime = now + static_cast<uint32_t>(seconds) * 1000u;
  // A step as long as the whole countdown or longer is dropped: 10 seconds with a step of 10
  // reports just the end.
  if (stepSeconds > 0 && stepSeconds < seconds) {
    meter->stepSeconds = stepSeconds;
    meter->nextStepTime = now + static_cast<uint32_t>(stepSeconds) * 1000u;
  }
  return meter;
}

void FreeMeter(HourMeter* meter) {
  MemFree(meter->name);
  delete meter;
}

// -1 expired, 0 nothing, else the whole seconds left at a step.
int Check(HourMeter* meter, uint32_t now) {
  // The signed difference survives the 32-bit clock's wrap: now 5 against an end of 0xFFFFFFFB
  // gives 10, so the meter has ended.
  if (static_cast<int32_t>(now - meter->endTime) >= 0) return -1;
  if (!meter->stepSeconds || static_cast<int32_t>(now - meter->nextStepTime) < 0) return 0;
  // Counted from now, so a late frame gives one step and no burst. A 10-second meter with step 3,
  // checked at 3016 ms, has 6984 ms left and reports 6; under one second the result is 0 and no
  // step is sent.
  meter->nextStepTime = now + static_cast<uint32_t>(meter->stepSeconds) * 1000u;
  return static_cast<int>((meter->endTime - now) / 1000u);
}

}  // namespace

HourMeterList::HourMeterList() : meters_(PtrArray::Create()) {}
HourMeterList::~HourMeterList() {
  Clear();
  PtrArray::Free(meters_);
}

HourMeterList* HourMeterList::Create() {
  if (!s_instance) s_instance = new HourMeterList();
  return s_instance;
}

void HourMeterList::Destroy() {
  delete s_instance;
  s_instance = nullptr;
}

void HourMeterList::Add(const char* name, int seconds, int stepSeconds) {
  if (!name) name = "";
  // The new meter copies the name before the old one is freed, so name may point into the meter
  // being replaced.
  HourMeter* meter = NewMeter(name, seconds, stepSeconds);
  for (int i = meters_->count - 1; i >= 0; --i) {
    auto* old = static_cast<HourMeter*>(meters_->items[i]);
    if (std::strcmp(old->name, name) == 0) {
      FreeMeter(old);
      meters_->items[i] = meter;
      return;
    }
  }
  PtrArray::Add(meters_, meter);
}

void HourMeterList::Update() {
  uint32_t now = plat::TimeGetTime();
  for (int i = meters_->count - 1; i >= 0; --i) {
    if (i >= meters_->count) continue;  // a handler cleared meters
    auto* meter = static_cast<HourMeter*>(meters_->items[i]);
    int result = Check(meter, now);
    if (result < 0) {
      // The handler may add meters, even one of this name (which replaces
      // this one in place): the expired meter is taken out first.
      PtrArray::RemoveAt(meters_, i);
      if (CScript* script = CScript::Current()) script->OnHourMeterTimeup(meter->name);
      FreeMeter(meter);
    } else if (result > 0) {
      if (CScript* script = CScript::Current()) script->OnHourMeterStep(meter->name, result);
    }
  }
}

void HourMeterList::Clear() {
  for (int i = 0; i < meters_->count; ++i) FreeMeter(static_cast<HourMeter*>(meters_->items[i]));
  PtrArray::Clear(meters_);
}

int HourMeterList::Count() const { return meters_->count; }
const HourMeter* HourMeterList::At(int index) const {
  return index >= 0 && index < meters_->count ? static_cast<HourMeter*>(meters_->items[index]) : nullptr;
}
