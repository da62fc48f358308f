// The weather and the guide map's map names as the character's messages use
// them. Kept minimal until the weather and the guide map are built: the
// weather records what it was set to, and no guide map names a map.
#pragma once
#include "client/src/core/ServiceCalls.h"

class WeatherSystem {
 public:
  static void SetWeather(int kind, int flag) { RecordServiceCall("WeatherSystem::SetWeather %d,%d", kind, flag); }
};

class GuideMap {
 public:
  // The name of a map of the guide map's list, or none.
  static const char* MapName(int) { return nullptr; }
};
