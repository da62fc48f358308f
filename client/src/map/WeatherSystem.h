// The weather as the character's messages use it. Kept minimal until the
// weather is built: it records what it was set to.
#pragma once
#include "client/src/core/ServiceCalls.h"

class WeatherSystem {
 public:
  static void SetWeather(int kind, int flag) { RecordServiceCall("WeatherSystem::SetWeather %d,%d", kind, flag); }
};

