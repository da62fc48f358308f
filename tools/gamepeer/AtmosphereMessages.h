// The map's atmosphere as the server speaks it: the weather kind (64/71)
// and the environment effects added and removed by type (main 96).
#pragma once
#include <cstdint>
#include <vector>

namespace gamepeer {

enum : uint8_t { kMainEnvironment = 96, kEnvironmentAdd = 0, kEnvironmentRemove = 1, kSubWeather = 71 };

// 64/71: uint8 weather kind (0 rain, 1 snow, 2 and 3 none).
struct WeatherChange {
  uint8_t kind = 0;
};
std::vector<uint8_t> WeatherChangeBody(const WeatherChange& w);

// 96/0 and 96/1: uint8 type of the "Effect_W\weather.txt" entry.
struct EnvironmentEffect {
  uint8_t type = 0;
};
std::vector<uint8_t> EnvironmentEffectBody(const EnvironmentEffect& e);

}  // namespace gamepeer
