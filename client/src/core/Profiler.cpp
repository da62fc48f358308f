/*
 * Measures named sections in microseconds and turns each frame into a text table. Begin finds or
 * takes a slot and pushes it on the stack; End pops it and books the elapsed time on the section
 * and its parent. EndFrame converts each section's own time to a share of the frame, smooths it
 * through UpdateHistory and clears the counters, while slots and names stay for the next frame. No
 * lock guards this state.
 */
#include "client/src/core/Profiler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/sys/timer.h"

namespace {

uint64_t MonotonicMicroseconds() { return plat::sys::MonotonicMicroseconds(); }

// Appends to a bounded text; what does not fit is dropped.
void Append(char* text, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* text, size_t size, const char* format, ...) {
  size_t used = std::strlen(text);
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + used, size - used, format, args);
  va_end(args);
}

}  // namespace

Profiler::Profiler(MicrosecondSource source) : source_(source ? source : MonotonicMicroseconds) {}

Profiler& Profiler::Instance() {
  static Profiler profiler;
  return profiler;
}

void Profiler::StartFrame() {
  const uint64_t now = Now();
  // Measured from start to start, so it includes the time spent outside the profiled part;
  // UpdateHistory takes its weight from it.
  previousFrame_ = now - frameStart_;
  frameStart_ = now;
  collecting_ = true;
  depth_ = 0;
}

void Profiler::Begin(const char* name) {
  if (!collecting_ || !name) return;
  const uint64_t now = Now();
  int index = -1;
  int reusable = -1;
  int i = 0;
  for (; i < kSlots && !sections_[i].name.empty(); ++i) {
    Section& s = sections_[i];
    if (s.name == name) {
      ++s.open;
      ++s.calls;
      s.start = now;
      index = i;
      break;
    }
    // A slot whose section has not run this frame may be given to a new name, but the search goes
    // on because the name may have its own slot further along.
    if (reusable < 0 && s.calls == 0) reusable = i;
  }
  if (index < 0) {
    index = reusable >= 0 ? reusable : (i < kSlots ? i : -1);
    if (index >= 0) {
      Section& s = sections_[index];
      s.name = name;
      s.used = true;
      s.open = 1;
      s.calls = 1;
      s.total = 0;
      s.nested = 0;
      s.start = now;
    }
  }
  if (index >= 0) sections_[index].parent = depth_ > 0 ? stack_[depth_ - 1] : -1;
  // A section that found no slot still takes its place on the stack, so its End pairs.
  if (depth_ < kSlots) stack_[depth_++] = index;
}

void Profiler::End() {
  if (!collecting_ || depth_ == 0) return;
  const int index = stack_[--depth_];
  if (index < 0) return;
  Section& s = sections_[index];
  const uint64_t elapsed = static_cast<uint32_t>(Now() - s.start);
  --s.open;
  // Only the direct parent is charged, which lets EndFrame find own time: a total of 900 with a
  // child of 300 leaves 600.
  if (s.parent >= 0) sections_[s.parent].nested += elapsed;
  s.total += elapsed;
}

bool Profiler::UpdateHistory(const std::string& name, int64_t share, int64_t out[3]) {
  // The weight of the new share, in thousandths, grows with the frame's length: 40 ms gives 32, so
  // an average of 1000 meeting a share of 2000 becomes 1032.
  int64_t w = static_cast<int64_t>(previousFrame_ / 1000) * 80 / 100;
  if (w > 1000) w = 1000;
  for (History& h : history_) {
    if (!h.used) {
      h.used = true;
      h.name = name;
      h.average = h.minimum = h.maximum = share;
    } else if (h.name == name) {
      h.average = (h.average * (1000 - w) + share * w) / 1000;
      // A new extreme is taken at once, then drifts back towards the current share: at weight 32 a
      // maximum of 5000 meeting 1000 falls to 4872.
      h.minimum = share < h.minimum ? share : (share * w + h.minimum * (1000 - w)) / 1000;
      if (h.minimum < 0) h.minimum = 0;
      h.maximum = share > h.maximum ? share : (share * w + h.maximum * (1000 - w)) / 1000;
    } else {
      continue;
    }
    out[0] = h.average;
    out[1] = h.minimum;
    out[2] = h.maximum;
    return true;
  }
  return false;
}

void Profiler::EndFrame() {
  if (!collecting_) return;
  uint64_t frame = Now() - frameStart_;
  // Keeps the division below from dividing by zero.
  if (frame < 1) frame = 1;
  report_[0] = '\0';
  Append(report_, sizeof report_, "  平均:   最小:   最大:   # : 标识[%d]  \n", static_cast<int>(frame));
  Append(report_, sizeof report_, "--------------------------------------------\n");
  for (int i = 0; i < kSlots && sections_[i].used; ++i) {
    const Section& s = sections_[i];
    const int64_t own = static_cast<int64_t>(s.total) - static_cast<int64_t>(s.nested);
    // In hundredths of a percent: 5000 of 40000 microseconds gives 1250, printed as 12.5.
    const int64_t share = own * 10000 / static_cast<int64_t>(frame);
    int64_t values[3] = {0, 0, 0};
    UpdateHistory(s.name, share, values);
    char average[32], minimum[32], maximum[32], calls[16];
    std::snprintf(average, sizeof average, "%3.1f", values[0] / 100.0);
    std::snprintf(minimum, sizeof minimum, "%3.1f", values[1] / 100.0);
    std::snprintf(maximum, sizeof maximum, "%3.1f", values[2] / 100.0);
    std::snprintf(calls, sizeof calls, "%3d", s.calls);
    char label[512] = "";
    int depth = 0;
    // The bound ends the walk when a section nested in itself has become its own parent.
    for (int p = s.parent; p >= 0 && depth < kSlots; p = sections_[p].parent) ++depth;
    for (int k = 0; k < depth && k < 32; ++k) Append(label, sizeof label, "   ");
    Append(label, sizeof label, "%s[%d]", s.name.c_str(), static_cast<int>(s.total));
    Append(report_, sizeof report_, "%5s : %5s : %5s : %3s : %s\n", average, minimum, maximum, calls, label);
  }
  for (Section& s : sections_) {
    s.calls = 0;
    s.open = 0;
    s.total = 0;
    s.nested = 0;
  }
  collecting_ = false;
}
