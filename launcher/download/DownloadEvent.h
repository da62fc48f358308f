// Progress events: every notice of the engine is one DownloadEvent handed
// to one process-wide sink on the thread where the change happened.
#pragma once
#include <cstdint>

class CDownloadModule;

enum DownloadEventKind : uint32_t {
  DOWNLOAD_EVENT_TEXT = 0,         // reserved: value is a text
  DOWNLOAD_EVENT_REMOTE_SIZE = 1,  // value: the remote size
  DOWNLOAD_EVENT_STARTED = 2,      // value: 0
  DOWNLOAD_EVENT_FINISHED = 3,     // value: ENUM_DOWNLOAD_RESULT
  DOWNLOAD_EVENT_TASK_LENGTH = 4,  // value: the object's task length (-1 unknown)
  DOWNLOAD_EVENT_TASK_DONE = 5,    // value: the object's done count
};

struct DownloadEvent {
  int32_t threadIndex;  // object id, -1 for the module or its information object
  uint32_t kind;
  int32_t value;
  CDownloadModule* module;
};

// The sink: takes the event (valid only during the call) and the window.
using DownloadEventSink = int (*)(const DownloadEvent* event, void* window);

// Installs the sink for the whole process; null removes it.
void SetDownloadEventSink(DownloadEventSink sink, void* window);
// Hands an event to the sink and returns its result; without a sink
// returns the value.
int RaiseDownloadEvent(int threadIndex, uint32_t kind, int32_t value, CDownloadModule* module);
