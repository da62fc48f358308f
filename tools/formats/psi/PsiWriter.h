// Particle emitter files (".psi"): a 128-byte head, little-endian, floats
// 32-bit IEEE: 0 renderer (written 0), 4 int32 emission, 8 lifetime,
// 12/16 life min/max, 20 direction, 24 spread, 28 relative byte + 3 padding,
// 32/36 speed, 40/44 gravity, 48/52 radial, 56/60 tangential (min/max),
// 64/68/72 size birth/death/variation, 76/80/84 spin birth/death/variation,
// 88 colour at birth (r, g, b, a), 104 colour at death, 120 colour
// variation, 124 alpha variation. Anything after the head is kept as given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace psiwriter {

struct Emitter {
  int32_t emission = 0;
  float lifetime = -1;
  float lifeMin = 1, lifeMax = 1;
  float direction = 0, spread = 0;
  uint8_t relative = 0;
  float speedMin = 0, speedMax = 0;
  float gravityMin = 0, gravityMax = 0;
  float radialMin = 0, radialMax = 0;
  float tangentialMin = 0, tangentialMax = 0;
  float sizeStart = 1, sizeEnd = 1, sizeVar = 0;
  float spinStart = 0, spinEnd = 0, spinVar = 0;
  float colourStart[4] = {1, 1, 1, 1};
  float colourEnd[4] = {1, 1, 1, 1};
  float colourVar = 0, alphaVar = 0;
  std::vector<uint8_t> tail;  // bytes after the head
};

std::vector<uint8_t> Encode(const Emitter& e);
bool WriteFile(const std::string& path, const Emitter& e);

}  // namespace psiwriter
