#include "launcher/download/DownloadEvent.h"

#include <atomic>

#include "launcher/download/DownloadTimings.h"

namespace {

struct Sink {
  DownloadEventSink function;
  void* window;
};

// Installed sinks are kept for the life of the process so that a thread
// raising an event while another installs a new sink never sees a freed one.
std::atomic<const Sink*> g_sink{nullptr};

}  // namespace

void SetDownloadEventSink(DownloadEventSink sink, void* window) {
  g_sink = sink ? new Sink{sink, window} : nullptr;
}

int RaiseDownloadEvent(int threadIndex, uint32_t kind, int32_t value, CDownloadModule* module) {
  const Sink* sink = g_sink.load(std::memory_order_acquire);
  if (!sink) return value;
  DownloadEvent event{threadIndex, kind, value, module};
  return sink->function(&event, sink->window);
}

DownloadTimings& Timings() {
  static DownloadTimings timings;
  return timings;
}
