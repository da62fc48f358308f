/*
 * Builds the one-byte bodies of the weather and environment effect messages.
 */
#include "tools/gamepeer/AtmosphereMessages.h"

namespace gamepeer {

std::vector<uint8_t> WeatherChangeBody(const WeatherChange& w) { return {w.kind}; }

std::vector<uint8_t> EnvironmentEffectBody(const EnvironmentEffect& e) { return {e.type}; }

}  // namespace gamepeer
