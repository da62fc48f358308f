#include "client/src/media/AviSource.h"

#include <utility>

namespace {

// This desktop has no AVI library: nothing opens.
std::unique_ptr<AviSource> NoAviLibrary(const char*) { return nullptr; }

AviSourceFactory& Factory() {
  static AviSourceFactory factory = NoAviLibrary;
  return factory;
}

}  // namespace

std::unique_ptr<AviSource> OpenAviSource(const char* path) { return path ? Factory()(path) : nullptr; }

AviSourceFactory SetAviSourceFactory(AviSourceFactory factory) {
  if (!factory) factory = NoAviLibrary;
  return std::exchange(Factory(), std::move(factory));
}
