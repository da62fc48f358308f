#include "client/src/media/VideoBackend.h"

#include <utility>

namespace {

// This desktop has no graph engine: building a graph is refused the way a
// missing engine is refused where one could be installed.
int32_t NoGraphEngine(std::unique_ptr<VideoBackend>* graph) {
  graph->reset();
  return kVideoClassNotRegistered;
}

VideoBackendFactory& Factory() {
  static VideoBackendFactory factory = NoGraphEngine;
  return factory;
}

}  // namespace

int32_t CreateVideoBackend(std::unique_ptr<VideoBackend>* graph) {
  graph->reset();
  int32_t result = Factory()(graph);
  if (!VideoFailed(result) && !*graph) result = kVideoFail;
  if (VideoFailed(result)) graph->reset();
  return result;
}

VideoBackendFactory SetVideoBackendFactory(VideoBackendFactory factory) {
  if (!factory) factory = NoGraphEngine;
  return std::exchange(Factory(), std::move(factory));
}
